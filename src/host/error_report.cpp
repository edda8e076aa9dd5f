#include "host/error_report.h"

#include "core/error.h"
#include "core/text/utf.h"

#include <new>

namespace zerka::host {

std::u16string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return u"There was not enough memory to complete the command.";
    } catch (const std::exception& e) {
        return text::Utf8ToUtf16(e.what());
    } catch (...) {
        return u"An error of unknown kind was raised.";
    }
}

std::u16string DescribeCurrentException() {
    std::string description;
    try {
        throw;
    } catch (const Error& e) {
        description = std::string(e.kind()) + ": " + e.what();
    } catch (const std::bad_alloc&) {
        description = "OutOfMemoryError: There was not enough memory to complete the command.";
    } catch (const std::exception& e) {
        description = std::string("Error: ") + e.what();
    } catch (...) {
        description = "Error: An error of unknown kind was raised.";
    }
    return text::Utf8ToUtf16(description);
}

}  // namespace zerka::host
