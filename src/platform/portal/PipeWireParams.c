/*
 * Builds the parameter objects for negotiating a raw video stream and reads the chosen format
 * back. Both builders write into the caller's builder, so their results last only as long as its
 * memory.
 */
#include "platform/portal/PipeWireParams.h"

#include <spa/buffer/buffer.h>
#include <spa/param/video/format-utils.h>

const struct spa_pod* LvVideoFormats(struct spa_pod_builder* builder)
{
    struct spa_rectangle size = SPA_RECTANGLE(1280, 800);
    struct spa_rectangle minSize = SPA_RECTANGLE(1, 1);
    struct spa_rectangle maxSize = SPA_RECTANGLE(16384, 16384);
    struct spa_fraction rate = SPA_FRACTION(30, 1);
    struct spa_fraction minRate = SPA_FRACTION(0, 1);
    struct spa_fraction maxRate = SPA_FRACTION(1000, 1);
    /* In an enum choice the first value is the preferred one and is then repeated among the
       alternatives, hence three entries for two formats. The ranges likewise go default, minimum,
       maximum; a rate of 0/1 lets in streams without a fixed rate. */
    return (const struct spa_pod*)spa_pod_builder_add_object(builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
        SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &minRate, &maxRate));
}

const struct spa_pod* LvMappableBuffers(struct spa_pod_builder* builder)
{
    /* Each data type is a bit position, so the flags choice accepts either kind of memory. */
    return (const struct spa_pod*)spa_pod_builder_add_object(builder, SPA_TYPE_OBJECT_ParamBuffers,
        SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)));
}

int LvParseVideoFormat(const struct spa_pod* format, uint32_t* width, uint32_t* height)
{
    uint32_t mediaType = 0;
    uint32_t mediaSubtype = 0;
    /* The general type is checked before the raw video fields are parsed. On every return of 0 the
       caller's width and height stay untouched. */
    if (spa_format_parse(format, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
        || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return 0;
    struct spa_video_info_raw info;
    if (spa_format_video_raw_parse(format, &info) < 0
        || (info.format != SPA_VIDEO_FORMAT_BGRx && info.format != SPA_VIDEO_FORMAT_BGRA))
        return 0;
    *width = info.size.width;
    *height = info.size.height;
    return 1;
}
