#pragma once

#include "core/xml/xml_element.h"

#include <cstdint>

namespace zerka::settings {

// How the pictures of a chart capture are delivered. Any other integer the
// document gave is kept as it is.
enum class SaveMode : int32_t {
    OneFilePerChart = 0,
    SingleFileVertical = 1,
    SingleFileLeftToRightTopToBottom = 2,
};

// "SaveMode": a decimal number, or names joined by commas (their values OR-ed).
SaveMode ReadSaveMode(const xml::XmlElement& element);

}  // namespace zerka::settings
