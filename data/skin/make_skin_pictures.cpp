// Draws the program's two skin pictures and writes them into the folder given as the only
// argument: "lvBack.bmp" (the empty task list's background) and "tarnwickcover.jpg" (the
// splash window). Run by the build, so no binary picture is kept in the sources.

#include "app/core/picture_files.h"
#include "platform/atomic_file.h"
#include "platform/bitmap24.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

using tarnwick::platform::Bitmap24;

namespace {

// Channel values run from 0 to 255 and are held in r, g, b order; Plot writes them to the picture
// in the reverse order.
struct Colour {
    int r, g, b;
};

// Each channel moves linearly from a toward b and is rounded to the nearest integer, so t of 0
// gives a and t of 1 gives b. For example, channels of 0 and 200 at t 0.3 give 60. Every caller
// here passes t between 0 and 1.
Colour Mix(Colour a, Colour b, double t) {
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// Coordinates outside the picture are dropped, so shapes may reach past its edges. Each pixel is 3
// bytes at ScanLine(y), stored blue, green, red.
void Plot(Bitmap24& picture, int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return;
    uint8_t* pixel = picture.ScanLine(y) + x * 3;
    pixel[0] = uint8_t(c.b);
    pixel[1] = uint8_t(c.g);
    pixel[2] = uint8_t(c.r);
}

void VerticalGradient(Bitmap24& picture, Colour top, Colour bottom) {
    for (int y = 0; y < picture.Height(); ++y) {
        // The divisor Height minus 1 makes the last row exactly the bottom colour: with 240 rows,
        // row 239 gets t of 1. The max with 1 avoids dividing by zero for a one-row picture.
        const Colour c = Mix(top, bottom, double(y) / std::max(picture.Height() - 1, 1));
        for (int x = 0; x < picture.Width(); ++x)
            Plot(picture, x, y, c);
    }
}

// The rectangle is not clipped here; Plot does that. A zero or negative width or height draws
// nothing.
void FillRect(Bitmap24& picture, int left, int top, int width, int height, Colour c) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            Plot(picture, x, y, c);
}

// A right-pointing triangle, the "play" sign, with a soft edge.
void PlayTriangle(Bitmap24& picture, int left, int top, int size, Colour c, Colour background) {
    for (int y = 0; y < size; ++y) {
        const double half = size / 2.0;
        // Reach is how far the row extends to the right. It is near zero at the top and bottom
        // rows and widest in the middle: for size 64, row 31 reaches about 54.8 pixels, roughly
        // 0.87 of the size.
        const double reach = (half - std::abs(y + 0.5 - half)) * 2.0 * 0.87;
        for (int x = 0; x < size; ++x) {
            // Coverage is 1 inside the edge and fractional only on the edge pixel. Pixels with no
            // coverage are left untouched, so the background argument only colours the edge and
            // should match what lies beneath it.
            const double coverage = std::clamp(reach - x, 0.0, 1.0);
            if (coverage > 0) Plot(picture, left + x, top + y, Mix(background, c, coverage));
        }
    }
}

// A 5 x 7 block font for the few letters the pictures spell.
constexpr std::string_view GlyphLetters = "ACDEFIKLNORSTVW";
// Row i of this table is the shape of GlyphLetters[i], so the two must stay in the same order.
// Each glyph is 7 rows of 5 cells, and '#' marks a filled cell.
constexpr std::array<std::array<const char*, 7>, 15> Glyphs = {{
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {".####", "#....", "#....", "#....", "#....", "#....", ".####"}, // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}, // I
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, // W
}};

// Each character advances 6 cells (5 cells of glyph plus a 1-cell gap) times scale. At scale 3,
// character index 2 starts 36 pixels right of left.
void DrawText(Bitmap24& picture, std::string_view text, int left, int top, int scale, Colour c) {
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t glyph = GlyphLetters.find(text[i]);
        // Any character not in GlyphLetters, including a space or a lowercase letter, still
        // advances but draws nothing.
        if (glyph == std::string_view::npos) continue; // a blank
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (Glyphs[glyph][row][column] == '#')
                    FillRect(picture, left + (int(i) * 6 + column) * scale, top + row * scale,
                             scale, scale, c);
    }
}

void DrawListBackground(Bitmap24& picture) {
    picture.SetSize(560, 240);
    const Colour top{250, 251, 254}, bottom{226, 232, 246};
    VerticalGradient(picture, top, bottom);
    // A film strip across the lower part, faint so that the list stays readable over it.
    const Colour strip{205, 213, 233}, hole{238, 241, 250};
    // The strip covers rows 170 to 213. The small holes near its top and bottom edges repeat every
    // 22 pixels, and the larger frames repeat every 88 pixels.
    FillRect(picture, 0, 170, picture.Width(), 44, strip);
    for (int x = 6; x < picture.Width(); x += 22) {
        FillRect(picture, x, 174, 10, 6, hole);
        FillRect(picture, x, 204, 10, 6, hole);
    }
    for (int x = 20; x < picture.Width(); x += 88)
        FillRect(picture, x, 184, 70, 16, hole);
    // The triangle covers rows 48 to 111, where the gradient's t runs from about 0.2 to 0.46. The
    // edge blend uses 0.3 as a colour close to the gradient there.
    PlayTriangle(picture, 36, 48, 64, {150, 168, 214}, Mix(top, bottom, 0.3));
    // Twenty characters at 18 pixels each span 360 pixels, ending at x 482, inside the 560-pixel
    // width.
    DrawText(picture, "ADD FILES TO CONVERT", 122, 70, 3, {120, 138, 190});
}

void DrawCover(Bitmap24& picture) {
    picture.SetSize(420, 260);
    const Colour top{24, 44, 92}, bottom{8, 14, 36};
    VerticalGradient(picture, top, bottom);
    // Soft rings behind the sign.
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // The rings are centred near the sign, at (96, 110). The cosine of d/9 repeats every
            // 2π·9, about 57 pixels. Only pixels within radius 90 are repainted, with a strength
            // that fades linearly from 0.6 at the centre to 0 at the rim.
            const double d = std::hypot(x - 96.0, y - 110.0);
            const double ring = 0.5 + 0.5 * std::cos(d / 9.0);
            if (d < 90) {
                // The pixel's gradient colour is worked out again so the ring tint blends over it
                // rather than replacing it.
                const Colour base = Mix(top, bottom, double(y) / picture.Height());
                Plot(picture, x, y, Mix(base, {60, 110, 200}, ring * (1 - d / 90) * 0.6));
            }
        }
    // The triangle spans rows 80 to 139, centring it on row 110 like the rings. Its edge blends
    // toward a blue close to the ring colour.
    PlayTriangle(picture, 70, 80, 60, {250, 196, 64}, {40, 70, 140});
    // Eight characters at 24 pixels each span x 170 to 362.
    DrawText(picture, "TARNWICK", 170, 92, 4, {240, 244, 252});
    DrawText(picture, "CONVERTER", 172, 136, 2, {250, 196, 64});
    // A 2-pixel line across rows 228 and 229.
    FillRect(picture, 0, 228, picture.Width(), 2, {250, 196, 64});
}

// The encoded bytes are passed to ReplaceFileContents as characters, and its success is returned.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    return tarnwick::platform::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong argument count, 1 when a picture cannot be written, and 0
    // on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    Bitmap24 listBackground, cover;
    DrawListBackground(listBackground);
    DrawCover(cover);
    // Because of the short-circuit, the JPEG is not attempted once the bitmap write fails.
    if (!Write(folder + "lvBack.bmp", tarnwick::app::EncodeBmp(listBackground)) ||
        !Write(folder + "tarnwickcover.jpg", tarnwick::app::EncodeJpeg(cover, 90))) {
        std::fprintf(stderr, "%s: cannot write the skin pictures into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
