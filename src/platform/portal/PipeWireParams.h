#pragma once
// The few PipeWire parameters a screen cast's stream is opened with, built
// and read in C: PipeWire's own helpers for them are C macros (compound
// literals) that C++ does not take.
#include <spa/pod/builder.h>
#include <spa/pod/pod.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The 32-bit formats we read (blue, green, red and one more byte in memory,
// as the X11 grab fills our bitmaps), of any size and frame rate.
const struct spa_pod* LvVideoFormats(struct spa_pod_builder* builder);

// Buffers in memory we can map (a memfd or plain memory), never DMA-BUF,
// which only a GPU reads back.
const struct spa_pod* LvMappableBuffers(struct spa_pod_builder* builder);

// The size of the frames a negotiated `format` carries; 0 when it is not a
// raw video format of ours.
int LvParseVideoFormat(const struct spa_pod* format, uint32_t* width, uint32_t* height);

#ifdef __cplusplus
}
#endif
