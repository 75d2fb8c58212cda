/*
 * Sounds a cue for each evaluation event and records the first one with its line, column and byte;
 * while that record stands, later events are only heard.
 */
#include "state/eval_events.h"

#include "state/app.h"

namespace formulon {

namespace {

void sound(App& app, EvalEventKind kind) {
  switch (kind) {
    case EvalEventKind::NegativeArgument:
      app.sound().play("L16N35");
      break;
    case EvalEventKind::LoopLimit:
      app.sound().play("L8N50");
      break;
    default:
      app.sound().beep();
      break;
  }
}

// The line a nested evaluation reads; the top level's text is its caller's.
int lineEvaluated(const App& app) {
  const LineReferences& references = app.references;
  if (references.nestingDepth <= 0) return EvalEvent::TopLevel;
  return references.depthLine[static_cast<std::size_t>(references.nestingDepth)];
}

void record(App& app, EvalEventKind kind, const Text* text, int column) {
  EvalEvent& first = app.evalEvents.first;
  // A kind other than None marks the record as taken.
  if (first.kind != EvalEventKind::None) return;
  first.kind = kind;
  first.line = lineEvaluated(app);
  first.column = column;
  // Columns count from 1: in a text of 3 bytes, column 3 is the last byte and column 4 gives
  // NoCharacter.
  const bool within = text != nullptr && column >= 1 && column <= static_cast<int>(text->size());
  first.character = within
                        ? static_cast<unsigned char>((*text)[static_cast<std::size_t>(column - 1)])
                        : EvalEvent::NoCharacter;
}

}  // namespace

void evalEvent(App& app, EvalEventKind kind, const Text& text, int column) {
  record(app, kind, &text, column);
  sound(app, kind);
}

void evalEvent(App& app, EvalEventKind kind) {
  const EvalEvents& events = app.evalEvents;
  // stepText is null until a step has been marked, and record then stores no character. A marked
  // text must still be alive here.
  record(app, kind, events.stepText, events.stepColumn);
  sound(app, kind);
}

}  // namespace formulon
