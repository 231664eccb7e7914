/* Decodes an animated WebP with libwebp's own animation decoder, for the
 * tests to compare with what the sheet holds: prints "W H LOOPS FRAMES" on
 * one line, then for each frame its end time in ms on a line of its own and
 * the whole canvas as W x H straight RGBA bytes. */
#include <stdio.h>
#include <stdlib.h>

#include <webp/demux.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fprintf(stderr, "usage: webp_frames FILE.webp\n");
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    static unsigned char data[64 << 20];
    const size_t size = fread(data, 1, sizeof data, f);
    fclose(f);
    WebPData webp = {data, size};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return 1;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *dec = WebPAnimDecoderNew(&webp, &options);
    WebPAnimInfo info;
    if (!dec || !WebPAnimDecoderGetInfo(dec, &info)) {
        fprintf(stderr, "%s: not an animated WebP libwebp reads\n", argv[1]);
        return 1;
    }
    printf("%u %u %u %u\n", info.canvas_width, info.canvas_height, info.loop_count, info.frame_count);
    while (WebPAnimDecoderHasMoreFrames(dec)) {
        uint8_t *rgba;
        int end;
        if (!WebPAnimDecoderGetNext(dec, &rgba, &end)) {
            fprintf(stderr, "%s: a frame does not decode\n", argv[1]);
            return 1;
        }
        printf("%d\n", end);
        fwrite(rgba, 4, (size_t)info.canvas_width * info.canvas_height, stdout);
    }
    WebPAnimDecoderDelete(dec);
    return 0;
}
