// The files the scan page is made of, built into the library (cmake/embed_page.cmake writes
// their definitions from profile/html/ and third_party/3dmol/), so that a program or a Python
// session writes the page without the repository at hand.
#ifndef VORM_PROFILE_DETAIL_HTML_ASSETS_HPP
#define VORM_PROFILE_DETAIL_HTML_ASSETS_HPP

#include <string_view>

namespace vorm::profile::detail {

struct PageAssets {
  std::string_view page;    ///< profile/html/page.html, with {{name}} where the writer fills in
  std::string_view style;   ///< profile/html/page.css
  std::string_view script;  ///< profile/html/page.js
  std::string_view viewer;  ///< the vendored 3Dmol.js, minified
  /// "sha256-..." of the style sheet, the script and the viewer, as the page's
  /// Content-Security-Policy allows each by its digest.
  std::string_view style_hash;
  std::string_view script_hash;
  std::string_view viewer_hash;
  std::string_view viewer_name;  ///< "3Dmol.js 2.5.5"
};

const PageAssets& page_assets();

}  // namespace vorm::profile::detail

#endif  // VORM_PROFILE_DETAIL_HTML_ASSETS_HPP
