#pragma once

#include <exception>
#include <string>

namespace zerka::host {

// "Kind: message" for the exception in flight, for the catch-all report.
std::u16string DescribeCurrentException();

}  // namespace zerka::host
