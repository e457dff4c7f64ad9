// Outside text quoted in a reply or a log line, so it never carries raw control bytes or broken UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// `text` with every byte that a terminal or a line reader could trip on written as an escape: control
// characters (C0, DEL and the C1 range) and bytes that are not well-formed UTF-8 become \xHH, a backslash
// becomes \\; well-formed printable UTF-8 stays as it is.
std::string EscapeUnprintable(std::string_view text);

}  // namespace ps
