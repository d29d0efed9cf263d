/*
 * Closes the descriptor with its handle; a negative one holds nothing to close.
 */
#include "platform/win32/FolderHandle.h"

#include <unistd.h>

FolderHandle::~FolderHandle()
{
    if (fd_ >= 0) ::close(fd_);
}
