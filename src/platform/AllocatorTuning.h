#pragma once
// Memory set-up for a program that handles picture-sized buffers.

namespace lv {

// A capture or a conversion allocates a handful of buffers of several
// megabytes each besides the picture itself (the palette image, the frame; a
// PNG's file and picture) and frees some of them on the way. By default each is mapped fresh from the kernel and
// returned when freed, so every one of its pages is faulted in and zeroed
// anew: that costs more than the encoding itself. This keeps such buffers in
// the heap, so a freed one is reused, and asks for the heap to be backed by
// huge pages, one fault per 2 MiB instead of per 4 KiB. Changes no result;
// does nothing where the calls are not supported.
void TuneAllocatorForLargePictures();

} // namespace lv
