// The exception classes of the platform layer. Messages are UTF-16; what()
// gives the same text in UTF-8 for code that only speaks std::exception.
#pragma once

#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);
  ~Exception() override = default;

  const std::u16string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.c_str(); }

 private:
  std::u16string FMessage;
  std::string FUtf8;
};

// Declares an exception class deriving from Base; when DefaultText is not empty
// the class can also be made without a message.
#define PLATFORM_DECLARE_EXCEPTION(Name, Base, DefaultText)               \
  class Name : public Base {                                              \
   public:                                                                \
    explicit Name(std::u16string message = DefaultText)                   \
        : Base(std::move(message)) {}                                     \
  };

PLATFORM_DECLARE_EXCEPTION(EArgumentOutOfRangeException, Exception, u"Argument out of range")
PLATFORM_DECLARE_EXCEPTION(EConvertError, Exception, u"")
PLATFORM_DECLARE_EXCEPTION(EInvalidOp, Exception, u"Invalid floating point operation")
PLATFORM_DECLARE_EXCEPTION(EOverflow, Exception, u"Floating point overflow")
PLATFORM_DECLARE_EXCEPTION(EStreamError, Exception, u"")
PLATFORM_DECLARE_EXCEPTION(EReadError, EStreamError, u"Stream read error")
PLATFORM_DECLARE_EXCEPTION(EWriteError, EStreamError, u"Stream write error")
PLATFORM_DECLARE_EXCEPTION(EFOpenError, EStreamError, u"")
PLATFORM_DECLARE_EXCEPTION(EFCreateError, EStreamError, u"")
PLATFORM_DECLARE_EXCEPTION(EResNotFound, Exception, u"")
PLATFORM_DECLARE_EXCEPTION(ERegularExpressionError, Exception, u"")

}  // namespace platform
