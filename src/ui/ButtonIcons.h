#pragma once

#include <QIcon>
#include <QPixmap>

namespace zanto {

// The pictures of the command buttons, drawn here so that the program needs no image files: a
// chip with an arrow out of it (read) or into it (write), one cell or a block of cells, a block
// with a tick (verify), a stop sign (cancel a transfer), a folder, a disk and a plug.
enum class ButtonPicture {
    ByteRead,
    ByteWrite,
    BlockRead,
    BlockWrite,
    Open,
    Save,
    Port,
    Verify,
    Stop
};

QIcon buttonIcon(ButtonPicture picture);
// The same picture drawn at `size` pixels square.
QPixmap buttonPixmap(ButtonPicture picture, int size);

}  // namespace zanto
