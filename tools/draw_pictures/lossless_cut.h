// Cutting columns out of a JPEG file without decoding and encoding it again: the
// compressed blocks are copied as they are, so the cut decodes to exactly the pixels
// those columns have in the whole picture.
#pragma once

#include <QByteArray>

namespace larkbox::pictures {

// The width in pixels of the JPEG's block columns (8 or 16 with colour subsampling): a
// cut can start only at a multiple of it. 0 when the bytes are no JPEG libjpeg reads.
int jpegBlockWidth(const QByteArray& jpeg);

// The columns [left, left + width) of the whole height of a JPEG, as a JPEG of their
// own, with the same tables, sampling and resolution. left must be a multiple of
// jpegBlockWidth and the columns inside the picture; empty bytes otherwise. libjpeg
// ends the tool with its message on a broken file.
QByteArray cutColumnsLosslessly(const QByteArray& jpeg, int left, int width);

}  // namespace larkbox::pictures
