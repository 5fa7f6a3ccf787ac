#pragma once
// A process may run under a limit on the size of the files it writes (a
// session's or a container's). Writing past it sends a signal whose default
// ends the process, and with it the unsaved document; ignored, the write
// fails instead, and the writers report that as they report a full disk.

namespace vantrell {

// Called once, first thing, by each program.
void failWritesPastTheFileSizeLimit();

}  // namespace vantrell
