/*
 * Gives each area of the program its own error type over one message-carrying base, so a handler
 * can catch by area or catch Exception for all of them. The derived classes add no members; the
 * macro has them inherit the base's constructor.
 */
#pragma once

#include <exception>
#include <string>

// Base of every error the system raises: a message from the fixed table in Messages.h.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    // The pointer belongs to message_ and lasts only as long as the exception object.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// One class per area; each is just a distinct type carrying its message.
#define VOLANTIS_DECLARE_EXCEPTION(Name, Base)                                                     \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

VOLANTIS_DECLARE_EXCEPTION(EListError, Exception);
VOLANTIS_DECLARE_EXCEPTION(EStreamError, Exception);
// Also caught by a handler for EStreamError.
VOLANTIS_DECLARE_EXCEPTION(EReadError, EStreamError);
VOLANTIS_DECLARE_EXCEPTION(EOutOfResources, Exception);
VOLANTIS_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VOLANTIS_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
VOLANTIS_DECLARE_EXCEPTION(EWaveStreamError, Exception);
VOLANTIS_DECLARE_EXCEPTION(EDirectXError, Exception);
VOLANTIS_DECLARE_EXCEPTION(EDirectDrawError, EDirectXError);
// Derives from EDirectXError, so a handler for EDirectDrawError does not catch it.
VOLANTIS_DECLARE_EXCEPTION(EDirectDrawSurfaceError, EDirectXError);
VOLANTIS_DECLARE_EXCEPTION(EDirectSoundError, EDirectXError);
VOLANTIS_DECLARE_EXCEPTION(EDirectSoundBufferError, EDirectXError);
VOLANTIS_DECLARE_EXCEPTION(ECanvasError, Exception);
VOLANTIS_DECLARE_EXCEPTION(ESettingsError, Exception);
