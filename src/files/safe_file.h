// Replacing a file's whole content so that a failure never destroys what was there.
#pragma once

#include <string>

namespace quelm {

// Writes `content` into a new file in the folder of `path` and renames it into place, so a
// cancelled, failing or interrupted write leaves an existing file as it was. A symbolic link
// at `path` is kept: its target is replaced. Returns false on any failure; the temporary file
// is then removed.
bool ReplaceFileContent(const std::string& path, const std::string& content);

}  // namespace quelm
