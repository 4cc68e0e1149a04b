// Copying one recording to a backup folder.
#ifndef ORX_PLAYER_FILELIST_FILECOPY_H
#define ORX_PLAYER_FILELIST_FILECOPY_H

#include <string>

namespace orx::player {

// Copies `source` to `destination`, replacing a file of that name: the bytes go
// to a temporary file in the destination's folder, which is renamed over the
// destination when complete, so an existing file is replaced whole or not at
// all. The source is only read; copying a file onto itself changes nothing and
// succeeds. The copy gets the source's permission bits. False on any failure
// (no temporary file is left behind).
bool CopyFileReplacing(const std::string &source, const std::string &destination);

} // namespace orx::player

#endif
