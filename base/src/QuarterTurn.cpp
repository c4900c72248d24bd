// Quarter turns. With SSSE3 the ROI is cut into 4 x 4 blocks that are transposed in registers,
// walked so that each destination row is written in long runs of increasing addresses; the pixels
// left over beyond whole blocks, and processors without SSSE3, go through a tiled scalar walk.
#include "RoiView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if VL_IMAGE_SIMD
#include <tmmintrin.h>
#endif

namespace vl {
namespace {

// Tiles the quarter turns walk: a band of kTurnRows source rows is cut into runs of kTurnColumns
// columns; the source lines of a tile and the destination lines it feeds stay in the first-level
// cache and their pages in the TLB, so both images are read and written in whole cache lines.
constexpr uint32_t kTurnRows = 8;
constexpr uint32_t kTurnColumns = 64;

// Moves one pixel of B bytes. With `Wide`, 3-byte pixels move as one 4-byte load and store: the
// extra byte read is the next pixel's and the extra byte written is overwritten by the next store
// of the run, so callers keep `Wide` off for the last pixel of a source row and of a run.
template <uint32_t B, bool Wide>
inline void movePixel(uint8_t* to, const uint8_t* from) {
    if constexpr (B == 3 && Wide) {
        uint32_t word;
        std::memcpy(&word, from, 4);
        std::memcpy(to, &word, 4);
    } else {
        std::memcpy(to, from, B);
    }
}

// One destination run: `count` source pixels at byte `offset` of the given rows, written to
// consecutive destination pixels from `out` on (in increasing addresses whatever the direction).
template <uint32_t B, bool ColumnsReversed, bool WideRead>
inline void turnRun(uint8_t* out, const uint8_t* const* rows, uint32_t count, size_t offset) {
    if (ColumnsReversed) {
        for (uint32_t i = count; i-- > 1; out += B)
            movePixel<B, WideRead>(out, rows[i] + offset);
        movePixel<B, false>(out, rows[0] + offset);
    } else {
        for (uint32_t i = 0; i + 1 < count; ++i, out += B)
            movePixel<B, WideRead>(out, rows[i] + offset);
        movePixel<B, false>(out, rows[count - 1] + offset);
    }
}

// Quarter turns: source pixel (x, y) lands on destination row x (or w - 1 - x when RowsReversed)
// and column y (or h - 1 - y when ColumnsReversed). Walks the source columns from `firstX` on.
template <uint32_t B, bool RowsReversed, bool ColumnsReversed>
void quarterTurnTiled(const RoiView& src, const RoiView& dst, uint32_t firstX, uint32_t firstY) {
    const uint8_t* sourceRows[kTurnRows];
    for (uint32_t y0 = firstY; y0 < src.height; y0 += kTurnRows) {
        const uint32_t rows = std::min(kTurnRows, src.height - y0);
        for (uint32_t i = 0; i < rows; ++i)
            sourceRows[i] = src.row(y0 + i);
        // The run of a band starts at its lowest destination column.
        const uint32_t firstColumn = ColumnsReversed ? src.height - y0 - rows : y0;
        for (uint32_t x0 = firstX; x0 < src.width; x0 += kTurnColumns) {
            const uint32_t columns = std::min(kTurnColumns, src.width - x0);
            for (uint32_t x = x0; x < x0 + columns; ++x) {
                uint8_t* out = dst.row(RowsReversed ? src.width - 1 - x : x) + size_t(firstColumn) * B;
                const size_t offset = size_t(x) * B;
                if (x + 1 < src.width)
                    turnRun<B, ColumnsReversed, true>(out, sourceRows, rows, offset);
                else
                    turnRun<B, ColumnsReversed, false>(out, sourceRows, rows, offset);
            }
        }
    }
}

#if VL_IMAGE_SIMD
// Blocks of 4 x 4 pixels turned in SSE registers: four source rows are loaded (pixels widened to
// 32-bit lanes), transposed, and stored as four destination runs.
// Four pixels of a source row as 32-bit lanes. `Wide` loads 16 bytes at once, which reads past the
// four pixels of a 3-byte row: the caller allows it only where two more pixels of the ROI follow.
template <uint32_t B, bool Wide>
VL_SSSE3 inline __m128i loadFour(const uint8_t* p) {
    if constexpr (B == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (B == 1) {
        uint32_t four;
        std::memcpy(&four, p, 4);
        return _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(four)),
                                _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1));
    }
    __m128i bytes;
    if constexpr (Wide) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        uint32_t tail;
        std::memcpy(&tail, p + 8, 4);
        bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                   _mm_cvtsi32_si128(static_cast<int>(tail)));
    }
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// Stores four lanes as four consecutive destination pixels (in reverse lane order when Reversed).
// `Wide` stores 16 bytes, which writes past the four pixels of a 3-byte row: the caller allows it
// only where two more pixels of the ROI follow that a later store of the run writes.
template <uint32_t B, bool Reversed, bool Wide>
VL_SSSE3 inline void storeFour(uint8_t* p, __m128i lanes) {
    if constexpr (B == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Reversed ? _mm_shuffle_epi32(lanes, 0x1B) : lanes);
        return;
    }
    if constexpr (B == 1) {
        const __m128i packed = Reversed
                                   ? _mm_shuffle_epi8(lanes, _mm_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1,
                                                                           -1, -1, -1, -1, -1, -1, -1))
                                   : _mm_shuffle_epi8(lanes, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1,
                                                                           -1, -1, -1, -1, -1, -1, -1));
        const uint32_t four = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
        std::memcpy(p, &four, 4);
        return;
    }
    const __m128i packed =
        Reversed
            ? _mm_shuffle_epi8(lanes, _mm_setr_epi8(12, 13, 14, 8, 9, 10, 4, 5, 6, 0, 1, 2, -1, -1, -1, -1))
            : _mm_shuffle_epi8(lanes, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    if constexpr (Wide) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
        const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
        std::memcpy(p + 8, &tail, 4);
    }
}

// Turns one 4 x 4 block: `row` + offset is its top-left source pixel, out[j] + column receives the
// four pixels of source column j.
template <uint32_t B, bool ColumnsReversed, bool WideLoad, bool WideStore>
VL_SSSE3 inline void turnBlock(const uint8_t* row, ptrdiff_t step, uint8_t* const* out, size_t column) {
    const __m128i r0 = loadFour<B, WideLoad>(row);
    const __m128i r1 = loadFour<B, WideLoad>(row + step);
    const __m128i r2 = loadFour<B, WideLoad>(row + 2 * step);
    const __m128i r3 = loadFour<B, WideLoad>(row + 3 * step);
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    storeFour<B, ColumnsReversed, WideStore>(out[0] + column, _mm_unpacklo_epi64(t0, t1));
    storeFour<B, ColumnsReversed, WideStore>(out[1] + column, _mm_unpackhi_epi64(t0, t1));
    storeFour<B, ColumnsReversed, WideStore>(out[2] + column, _mm_unpacklo_epi64(t2, t3));
    storeFour<B, ColumnsReversed, WideStore>(out[3] + column, _mm_unpackhi_epi64(t2, t3));
}

// A tile is kStageRows source rows by kStageColumns source columns. Its turned pixels are gathered
// in a small buffer, one row a destination row, and then written out as long runs.
constexpr uint32_t kStageRows = 256;
constexpr uint32_t kStageColumns = 16;
// Tiles ahead whose source pieces are asked for while a tile is turned.
constexpr uint32_t kPrefetchTiles = 4;
constexpr size_t kStageStride = size_t(kStageRows) * 4 + 64; // room for the overhang of wide stores

template <uint32_t B, bool RowsReversed, bool ColumnsReversed, bool WideLoad>
VL_SSSE3 inline void turnTile(const RoiView& src, uint32_t x0, uint32_t columns, uint32_t y0, uint32_t rows,
                              uint8_t (*stage)[kStageStride]) {
    for (uint32_t x = x0; x < x0 + columns; x += 4) {
        uint8_t* const out[4] = {stage[x - x0], stage[x - x0 + 1], stage[x - x0 + 2], stage[x - x0 + 3]};
        const size_t offset = size_t(x) * B;
        // Positions in the buffer row rise, so each wide store's overhang is overwritten by the next.
        for (uint32_t position = 0; position < rows; position += 4) {
            const uint32_t k = ColumnsReversed ? rows - 4 - position : position;
            turnBlock<B, ColumnsReversed, WideLoad, true>(src.row(y0 + k) + offset, src.step, out,
                                                          size_t(position) * B);
        }
    }
}

template <uint32_t B, bool RowsReversed, bool ColumnsReversed>
VL_SSSE3 void quarterTurnBlocks(const RoiView& src, const RoiView& dst) {
    const uint32_t width = src.width & ~3u, height = src.height & ~3u;
    alignas(64) uint8_t stage[kStageColumns][kStageStride];
    for (uint32_t y0 = 0; y0 < height; y0 += kStageRows) {
        const uint32_t rows = std::min(kStageRows, height - y0);
        const uint32_t firstColumn = ColumnsReversed ? src.height - y0 - rows : y0;
        for (uint32_t x0 = 0; x0 < width; x0 += kStageColumns) {
            const uint32_t columns = std::min(kStageColumns, width - x0);
            // The band's rows are read in short pieces, too many streams for the processor to
            // foresee: ask for the pieces of a tile further on while this one is turned.
            if (x0 + kPrefetchTiles * kStageColumns < width) {
                const size_t ahead = size_t(x0 + kPrefetchTiles * kStageColumns) * B;
                for (uint32_t i = 0; i < rows; ++i)
                    _mm_prefetch(reinterpret_cast<const char*>(src.row(y0 + i) + ahead), _MM_HINT_T0);
            }
            // Wide loads read two pixels past the tile, which must still be in the ROI.
            if (x0 + columns + 2 <= src.width)
                turnTile<B, RowsReversed, ColumnsReversed, true>(src, x0, columns, y0, rows, stage);
            else
                turnTile<B, RowsReversed, ColumnsReversed, false>(src, x0, columns, y0, rows, stage);
            for (uint32_t j = 0; j < columns; ++j) {
                uint8_t* row = dst.row(RowsReversed ? src.width - 1 - x0 - j : x0 + j);
                streamRun(row + size_t(firstColumn) * B, stage[j], size_t(rows) * B);
            }
        }
    }
    _mm_sfence(); // streaming stores are weakly ordered: make them visible before returning
    // The columns and rows left over beyond whole blocks, pixel by pixel.
    if (width < src.width) quarterTurnTiled<B, RowsReversed, ColumnsReversed>(src, dst, width, 0);
    if (height < src.height) {
        const RoiView left{src.first, src.step, width, src.height};
        const RoiView target =
            RowsReversed ? RoiView{dst.row(src.width - width), dst.step, dst.width, width} : dst;
        quarterTurnTiled<B, RowsReversed, ColumnsReversed>(left, target, 0, height);
    }
}
#endif

template <uint32_t B, bool RowsReversed, bool ColumnsReversed>
void quarterTurn(const RoiView& src, const RoiView& dst) {
#if VL_IMAGE_SIMD
    if (hasSsse3()) return quarterTurnBlocks<B, RowsReversed, ColumnsReversed>(src, dst);
#endif
    quarterTurnTiled<B, RowsReversed, ColumnsReversed>(src, dst, 0, 0);
}

template <uint32_t B>
void quarterTurnOf(const RoiView& src, const RoiView& dst, bool rowsReversed, bool columnsReversed) {
    if (rowsReversed && columnsReversed) return quarterTurn<B, true, true>(src, dst);
    if (rowsReversed) return quarterTurn<B, true, false>(src, dst);
    if (columnsReversed) return quarterTurn<B, false, true>(src, dst);
    quarterTurn<B, false, false>(src, dst);
}

} // namespace

void quarterTurnRoi(const RoiView& src, const RoiView& dst, uint32_t bytesPerPixel, bool rowsReversed,
                    bool columnsReversed) {
    if (bytesPerPixel == 1) return quarterTurnOf<1>(src, dst, rowsReversed, columnsReversed);
    if (bytesPerPixel == 3) return quarterTurnOf<3>(src, dst, rowsReversed, columnsReversed);
    quarterTurnOf<4>(src, dst, rowsReversed, columnsReversed);
}

} // namespace vl
