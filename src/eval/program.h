#pragma once

#include <cstdint>
#include <vector>

#include "eval/evaluation.h"
#include "platform/text.h"
#include "state/app.h"

// The compiled form of a formula text. Internal to the evaluator.
namespace formulon::eval {

struct Machine;

// Where a compiled block begins: the token the scan meets at scanPos, or the end step with the
// scan at scanPos, with the structure the evaluation stands in there.
struct BlockKey {
  bool end = false;
  std::int32_t scanPos = 1;
  Structure structure{};
};

// The blocks of steps of one text, each compiled when a run first reaches it, for the structure
// the evaluation reaches it in; a block goes on into the next one. The program is kept while its
// text stays the same, so a loop that reruns its line, or a line referred to again and again,
// runs what was compiled once.
class Program {
 public:
  // Starts the program of source in the name extension mode given: what was compiled for an
  // earlier text is dropped. The source must not change while the program is used, except
  // through the show command, after which the program starts anew by itself.
  void reset(App& app, Text& source, int extMode);
  // Runs an evaluation of the text from its first character. Returns how it ended; for an end
  // at once (Stopped, RunningTotal), stop is the position the scan stopped at.
  Flow run(Evaluation& ev, int& stop);

 private:
  friend class Compiler;

  // A decision's outcome other than the first: where it goes on once compiled, and until then
  // what to compile it from: the token the decision lies in and the outcomes its decisions take.
  struct Branch {
    std::int32_t op = -1;
    BlockKey token;
    std::vector<std::uint8_t> outcomes;
  };

  // A block that more than one place leads to (the start, a restart, an end step, the next part
  // of a long text): its key, and where it begins once compiled.
  struct Link {
    BlockKey key;
    std::uint64_t hash = 0;
    std::int32_t op = -1;
  };

  void clear();
  // What is compiled is dropped when it has grown too large; a run compiles anew what it meets.
  void makeRoom();
  std::int32_t linkTo(const BlockKey& key);
  // The first op of the block of a link, compiled now when it is not yet.
  std::int32_t entry(std::int32_t link);
  // Compiles the block that starts at token, or with outcomes, the rest of the token after its
  // decisions have taken them, and what follows until a block that is already compiled.
  std::int32_t compile(BlockKey token, std::vector<std::uint8_t> outcomes);
  // What follows a compiled step: the next token, the end step, or nothing more to compile.
  enum class Onward : std::uint8_t { Token, EndStep, Done };
  Onward compileTokenStep(Machine& m);
  Onward compileEndStep(Machine& m);
  // The block that follows starts at a link (a restart, an end step, the next part of a long
  // text): the link is registered there, or a jump to it ends the compiling when it is compiled
  // already or when this part is done. Returns true when the compiling ends.
  bool joins(Machine& m, bool end, bool partDone);
  // Where the link of the transition at pc leads, and the branch of a decision's outcome.
  std::int32_t follow(std::int32_t pc);
  std::int32_t branch(std::int32_t pc, int outcome);
  std::int32_t endAfterShow(Evaluation& ev, std::int32_t pc);
  // The line-operator step as the program runs it.
  static Decided lineStep(Evaluation& ev, const Op& op, double operand);

  App* app_ = nullptr;
  Text* source_ = nullptr;
  int extMode_ = 0;
  std::vector<Op> ops_;
  std::vector<Link> links_;
  std::int32_t startLink_ = 0;
  std::vector<Branch> branches_;
  std::vector<Text> names_;  // the label names
  // Where the last block or branch began: a step there is not run together with the one before.
  std::size_t joined_ = 0;
};

// What the steps hand over while a text is compiled: the ops of its values, and its decisions.
class Compiler {
 public:
  Compiler(Program& program, const BlockKey& token, const std::vector<std::uint8_t>& outcomes)
      : program_(program), token_(token), given_(outcomes) {}

  void emit(const Op& op);
  // The outcome to follow at decision op of count outcomes. The first is followed where the
  // decision is compiled; each other one is compiled when a run first takes it.
  int decide(Op op, int count);
  // The index of a label name in the program.
  std::int32_t name(const Text& text);
  // The next token (or the end step, when end) starts where m stands: its decisions count from
  // the first.
  void startToken(bool end, const Machine& m);
  bool emitting() const { return taken_.size() >= given_.size(); }

 private:
  Program& program_;
  BlockKey token_;
  std::vector<std::uint8_t> given_;  // the outcomes the first token's decisions take
  std::vector<std::uint8_t> taken_;  // the outcomes taken by the token's decisions so far
};

}  // namespace formulon::eval
