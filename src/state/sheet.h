#pragma once

#include <array>
#include <cassert>
#include <string_view>

#include "platform/text.h"

namespace formulon {

// The formula sheet: the text of every line and its last result, index n shown as line n+1.
// Slots 0..2000 are reachable; 2001..2017 are spare room that the shifting operations and the
// loader may touch. line(i) and value(i) require a slot of the sheet; the *OrEmpty reads and
// setLineIfHeld are for indexes that may lie outside (a damaged working file's view, a notice
// aimed past the end), which read as an empty line and are not written.
class Sheet {
 public:
  static constexpr int Slots = 2018;

  static constexpr bool holds(int index) { return index >= 0 && index < Slots; }

  Text& line(int index) {
    assert(holds(index));
    return texts_[static_cast<std::size_t>(index)];
  }
  const Text& line(int index) const {
    assert(holds(index));
    return texts_[static_cast<std::size_t>(index)];
  }
  double& value(int index) {
    assert(holds(index));
    return values_[static_cast<std::size_t>(index)];
  }
  double value(int index) const {
    assert(holds(index));
    return values_[static_cast<std::size_t>(index)];
  }

  std::string_view lineOrEmpty(int index) const {
    return holds(index) ? std::string_view(line(index)) : std::string_view();
  }
  double valueOrZero(int index) const { return holds(index) ? value(index) : 0; }
  void setLineIfHeld(int index, std::string_view text) {
    if (holds(index)) line(index).assign(text);
  }

  // Slots at..last-1 move down by one (to at+1..last) as one block move from the end backwards;
  // slot at becomes empty with value 0. Requires at and last within the slots.
  void insert(int at, int last);
  // Slots at+1..last move up by one; slot last becomes empty with value 0.
  void remove(int at, int last);
  // Exchanges the texts and values of two slots.
  void swap(int a, int b);
  // Every line text becomes empty and gives its storage back; the values stay with their slots.
  void clearTexts();

  const std::array<Text, Slots>& texts() const { return texts_; }

 private:
  std::array<Text, Slots> texts_;
  std::array<double, Slots> values_{};
};

}  // namespace formulon
