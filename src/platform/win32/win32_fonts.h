#pragma once
// Font faces that exist on this system, and the replacement rule for faces
// that do not: the named face, else a like face from a list kept per face,
// else the system's message font.

#include "platform/win32/win32_handles.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerka::win32 {

// True when GDI knows a font family of exactly this face name (letter case
// aside). Empty and over-long names exist nowhere.
bool GdiFaceExists(const std::u16string& face);

// The faces tried, in order, when `face` is missing: like faces first (the
// Windows ones, then those free systems carry). Empty for a face with none.
const std::vector<std::u16string>& ReplacementFaces(const std::u16string& face);

// `face` when `exists` says so, else its first replacement that exists;
// none when neither does. The test is the caller's, so GDI and GDI+ users
// can share the rule.
std::optional<std::u16string> FirstExistingFace(const std::u16string& face,
                                                const std::function<bool(const std::u16string&)>& exists);

// The face of the system's message font (the one message boxes use).
std::u16string MessageFontFace();

// Faces that draw many scripts, tried for a text that the replacements of
// a missing face cannot draw (Japanese in place of a Latin UI face).
const std::vector<std::u16string>& WideCoverageFaces();

// True when the font GDI gives for the face has a glyph for every character
// of `text`.
bool GdiFaceDraws(const std::u16string& face, const std::u16string& text);

// The face GDI will draw `face` with: the face itself or, when it is
// missing or lacks glyphs of `text`, its first existing replacement that
// draws all of `text`, else a wide-coverage face that does; failing those
// the face itself or its first existing replacement, else the message
// font's face. An empty text asks for existence only.
// NOTE: Glyphs that the system would link in from another font count as
// missing here; a face that has them itself is the surer choice, under Wine
// in particular, whose replacement faces link nothing in.
std::u16string ResolveGdiFace(const std::u16string& face, const std::u16string& text = {});

// What to ask GDI for: the face (cut to what the record holds) `points` high
// at `dpi` pixels per inch.
LOGFONTW FontRequest(const std::u16string& face, float points, int dpi, bool bold, bool italic = false);

// A GDI font of the face resolved for `text`, `points` high at `dpi` pixels
// per inch. Raises with the failed step.
Font CreateGdiFont(const std::u16string& face, float points, int dpi, bool bold, const std::u16string& text = {});

}  // namespace zerka::win32
