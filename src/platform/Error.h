#pragma once
// The program's error type. Every failure below the window is an exception
// carrying a message text; command handlers catch it and show the text.

#include <stdexcept>
#include <string>

class EMervaneError : public std::runtime_error {
  public:
    explicit EMervaneError(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The silent abort signal: stops an operation (a post, a command) without a
// message. Handlers that show errors must let it pass silently.
class EAbort : public EMervaneError {
  public:
    EAbort() : EMervaneError("Operation aborted") {}
};

// Floating-point division by zero (x / 0 with x not 0).
class EZeroDivide : public EMervaneError {
  public:
    EZeroDivide() : EMervaneError("Floating point division by zero") {}
};

// Invalid floating-point operation (0 / 0, NaN operands).
class EInvalidOp : public EMervaneError {
  public:
    EInvalidOp() : EMervaneError("Invalid floating point operation") {}
};
