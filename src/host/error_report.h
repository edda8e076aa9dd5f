#pragma once

#include <exception>
#include <string>

namespace zerka::host {

// "Kind: message" for the exception in flight, for the catch-all report.
std::u16string DescribeCurrentException();

// The message of the exception in flight, without its kind.
std::u16string CurrentExceptionMessage();

}  // namespace zerka::host
