// bmp.cpp -- loadbmp: one byte at a time from the stream, each pixel at once to the screen
#include "display/bmp.h"

#include <cerrno>
#include <cstdio>

#include "display/dgroup.h"
#include "display/video.h"
#include "platform/dos.h"
#include "platform/notice.h"

uint8_t (&Pal_Array)[256][3] = dos_near<uint8_t[256][3]>(dgroup_pal_array);

int loadbmp(const char* file_name)
{
    FILE* f1 = fopen(file_name, "rb");
    if (f1 == NULL) {
        file_notice(file_name, ": %s", file_error_reason(errno).c_str());
        printf("Digite um arquivo que exista!");
        return 1;
    }

    // a read past the end gives -1, whose low byte 255 is what is kept
    uint8_t ch = uint8_t(fgetc(f1));
    uint8_t ch1 = uint8_t(fgetc(f1));
    if (ch != 0x42 || ch1 != 0x4D) {
        if (ferror(f1))
            file_notice(file_name, ": %s", file_error_reason(errno).c_str());
        else if (feof(f1))
            file_notice(file_name, " is not a BMP: it ends after %d byte%s", ftell(f1) > 0 ? 1 : 0,
                        ftell(f1) > 0 ? "" : "s");
        else
            file_notice(file_name, " is not a BMP: it starts with %02X %02X, a BMP with 42 4D "
                        "(\"BM\")", ch, ch1);
        // code page 850: ã C6h, é 82h, á A0h
        printf("\nO arquivo %s n\xC6o \x82 um BMP v\xA0lido.\n", file_name);
        fclose(f1);
        return 1;
    }

    // the colour table is stored blue, green, red, reserved; the DAC takes 6 bits
    fseek(f1, 54, SEEK_SET);
    for (int i = 0; i < 256; i++) {
        for (int j = 2; j >= 0; j--) {
            Pal_Array[i][j] = uint8_t(fgetc(f1));
            Pal_Array[i][j] = uint8_t(Pal_Array[i][j] / 4);
        }
        ch = uint8_t(fgetc(f1));
    }

    setmode(19);
    setVGApalette(&Pal_Array[0][0]);

    // the first row stored is the bottom of the picture
    for (int16_t k = 199; k >= 0; k--)
        for (int16_t i = 0; i < 320; i++) {
            ch1 = uint8_t(fgetc(f1));
            plotasm(i, k, ch1);
        }

    // a file cut short keeps the 255s read past its end; the person at the host is told
    if (ferror(f1))
        file_notice(file_name, ": %s", file_error_reason(errno).c_str());
    else if (feof(f1))
        file_notice(file_name, ": %s, a background has 65,078; the rest of the picture is "
                    "colour 255", file_size_text(f1).c_str());
    fclose(f1);
    return 0;
}
