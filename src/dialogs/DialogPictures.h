#pragma once
// The dialogs' pictures, painted at run time so the program carries no
// image files of its own.
#include <QPixmap>

namespace lv {

// 16 x 16 pictures of the post-capture dialog's action buttons.
QPixmap OpenFilePicture();
QPixmap OpenFolderPicture();
QPixmap MailPicture();
QPixmap DeletePicture();

// A camera, for the post-capture dialog's heading (size x size).
QPixmap CameraPicture(int size);

// The program's own picture: a viewfinder over a lens (size x size).
QPixmap LentevisorPicture(int size);

} // namespace lv
