#pragma once

#include <stdexcept>
#include <string>

// A text that does not have the form asked for (a number, a date). Callers that
// pass outside text catch it; everything else treats it as a programming fault.
class FormatException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
