#pragma once

#include <string>

// The outcome of reading or writing a file or a descriptor, as a value: done,
// or the step that failed and why. The reason is the system's (errno) or,
// where the system gave none, one of the shell's own.
class [[nodiscard]] IoStatus {
 public:
  enum class Step { kNone, kOpen, kRead, kWrite, kSync, kClose, kRename };

  // The step went through.
  static IoStatus done() { return IoStatus(); }
  // The step `failed` went wrong, leaving errno systemCode.
  static IoStatus systemFailure(Step failed, int systemCode) {
    return IoStatus(failed, systemCode, nullptr);
  }
  // The step `failed` was refused for a reason of the shell's own: a fixed
  // text, lower case, without a full stop.
  static IoStatus refused(Step failed, const char* reason) { return IoStatus(failed, 0, reason); }

  bool ok() const { return failedStep == Step::kNone; }
  Step step() const { return failedStep; }
  // The errno of a system failure; 0 when done or refused.
  int systemError() const { return error; }
  // Why the step failed, as strerror says it ("Permission denied") or in the
  // shell's own words; empty when done.
  std::string reason() const;

 private:
  IoStatus() = default;
  IoStatus(Step failed, int systemCode, const char* shellReason)
      : failedStep(failed), error(systemCode), ownReason(shellReason) {}

  Step failedStep = Step::kNone;
  int error = 0;
  const char* ownReason = nullptr;
};
