// What the browser backend decides without a browser: which addresses a page opens, the language of the browser's
// tags, and the length of an Ogg sound from its pages. Built on every platform so it is tested natively.
#pragma once

#include <string>
#include <string_view>

#include "platform/device.h"

namespace ps {

// Whether a page may open `url` in a new tab: an https or mailto address with no control characters.
bool IsWebOpenableUrl(std::string_view url);

// The language of the first tag in `tags` (browser tags such as "pt-BR", one a line); Unknown when there is none.
DeviceLanguage LanguageOfBrowserTags(std::string_view tags);

// Seconds of sound in an Ogg Vorbis or Ogg Opus file from its first and last pages; 0 when `head` (the file's
// start) and `tail` (its end) do not tell. The same bytes may be passed as both for a short file.
float ReadOggDuration(std::string_view head, std::string_view tail);

// The room server of a page loaded from `protocol` ("https:", "http:") and `host` (with its port): the same host
// and port over wss or ws; empty for any other page (a file), which then uses the built-in address.
std::string RoomServerUrlForPage(std::string_view protocol, std::string_view host);

}  // namespace ps
