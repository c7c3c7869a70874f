// Text from a file written into the documents the profile's writers make (the SVG plot, the
// HTML page and the JSON it carries): escaped for where it goes, and always valid UTF-8, a
// byte that starts no well-formed sequence (a file name in Latin-1, a title cut in half)
// written as U+FFFD.
#ifndef VORM_PROFILE_DETAIL_MARKUP_HPP
#define VORM_PROFILE_DETAIL_MARKUP_HPP

#include <string>
#include <string_view>

namespace vorm::profile::detail {

/// `text` as the text of an element or the value of a quoted attribute in HTML or XML:
/// & < > " ' as references, tab and line breaks as a space, other control characters dropped.
void append_markup(std::string& out, std::string_view text);

/// `text` as a JSON string, quotes included, that can stand inside an HTML <script> element:
/// < > & written as \u003c \u003e \u0026, so no "</script>" or "<!--" in it ends the element
/// or opens a comment.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vorm::profile::detail

#endif  // VORM_PROFILE_DETAIL_MARKUP_HPP
