// WebP preview: the loop as an animated WebP, lossless with its colours kept
// exactly under any alpha, so soft edges show as the sheet holds them, which
// a GIF's one transparent colour cannot; libwebp's own animation encoder.
#include <cstdio>

#include <webp/encode.h>
#include <webp/mux.h>

#include "config.h"

// Every frame added at its start in ms, then the end, which gives the last one its duration.
static bool add_frames(WebPAnimEncoder *enc, const Uint8 *frames, int anim, int w, int h, const WebPConfig &config)
{
    WebPPicture pic;
    if (!WebPPictureInit(&pic))
        return false;
    pic.use_argb = 1;
    pic.width = w;
    pic.height = h;
    int start = 0;
    bool ok = true;
    for (int i = 0; ok && i < animation(anim).frames; i++) {
        ok = WebPPictureImportRGBA(&pic, frames + size_t(i) * size_t(w) * size_t(h) * 4, w * 4)
             && WebPAnimEncoderAdd(enc, &pic, start, &config);
        start += frame_duration(anim, i);
    }
    WebPPictureFree(&pic);
    return ok && WebPAnimEncoderAdd(enc, nullptr, start, nullptr);
}

bool encode_webp(const Uint8 *frames, int anim, int w, int h, std::vector<Uint8> &webp, char *why, size_t whysize)
{
    webp.clear();
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)
        || !WebPConfigLosslessPreset(&config, webp_effort)) {
        snprintf(why, whysize, "this libwebp does not match the one tumblix was built with");
        return false;
    }
    options.anim_params.loop_count = 0;  // forever
    options.anim_params.bgcolor = 0;     // clear
    config.exact = 1;                    // the colour under alpha 0 kept too
    WebPAnimEncoder *enc = WebPAnimEncoderNew(w, h, &options);
    if (!enc) {
        snprintf(why, whysize, "not enough memory");
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
    const bool ok = add_frames(enc, frames, anim, w, h, config) && WebPAnimEncoderAssemble(enc, &data);
    if (ok)
        webp.assign(data.bytes, data.bytes + data.size);
    else
        snprintf(why, whysize, "the WebP could not be made: %s", WebPAnimEncoderGetError(enc));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(enc);
    return ok;
}
