#pragma once

#include <algorithm>
#include <sstream>
#include <string>

namespace formulon::testing {

// The settings record of the default settings, as the working file holds it.
inline const std::string DefaultSettings =
    "ZQA=0 B=0 C=0 D=0 E=0 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 S=-1 T=1 "
    "U=62 V=55 W=0";

// The default record with values changed, as "B=2 E=-5" ("A=" is the value after "ZQA").
inline std::string settingsWith(const std::string& changes) {
  std::string record = DefaultSettings;
  std::istringstream list(changes);
  for (std::string change; list >> change;) {
    const std::string letter = change.substr(0, 2);
    const std::size_t at = record.find(letter == "A=" ? "ZQA=" : " " + letter);
    const std::size_t start = record.find('=', at) + 1;
    const std::size_t end = std::min(record.find(' ', start), record.size());
    record.replace(start, end - start, change.substr(2));
  }
  return record;
}

}  // namespace formulon::testing
