/*
 * Computes a digest of up to 256 bytes. Each input byte is XORed cyclically into a 256-byte buffer
 * that starts as a copy of the table, and also goes, eight bytes per group, into a four-word state
 * that stir() mixes after each full group. finish() pads the last group to eight bytes, then
 * whitens the buffer with a Feistel pass keyed by that state. LmdDigest returns the leading bytes
 * of the result, and the destructor wipes both buffers.
 */
#include "app/LmdDigest.h"

#include <array>
#include <cstdint>
#include <utility>

#include <openssl/crypto.h>

namespace {

// First 2048 bits of the fractional part of pi.
constexpr std::array<std::uint8_t, 256> kPi = {
    0x24, 0x3f, 0x6a, 0x88, 0x85, 0xa3, 0x08, 0xd3, 0x13, 0x19, 0x8a, 0x2e, 0x03, 0x70, 0x73, 0x44,
    0xa4, 0x09, 0x38, 0x22, 0x29, 0x9f, 0x31, 0xd0, 0x08, 0x2e, 0xfa, 0x98, 0xec, 0x4e, 0x6c, 0x89,
    0x45, 0x28, 0x21, 0xe6, 0x38, 0xd0, 0x13, 0x77, 0xbe, 0x54, 0x66, 0xcf, 0x34, 0xe9, 0x0c, 0x6c,
    0xc0, 0xac, 0x29, 0xb7, 0xc9, 0x7c, 0x50, 0xdd, 0x3f, 0x84, 0xd5, 0xb5, 0xb5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xd5, 0xd9, 0x89, 0x79, 0xfb, 0x1b, 0xd1, 0x31, 0x0b, 0xa6, 0x98, 0xdf, 0xb5, 0xac,
    0x2f, 0xfd, 0x72, 0xdb, 0xd0, 0x1a, 0xdf, 0xb7, 0xb8, 0xe1, 0xaf, 0xed, 0x6a, 0x26, 0x7e, 0x96,
    0xba, 0x7c, 0x90, 0x45, 0xf1, 0x2c, 0x7f, 0x99, 0x24, 0xa1, 0x99, 0x47, 0xb3, 0x91, 0x6c, 0xf7,
    0x08, 0x01, 0xf2, 0xe2, 0x85, 0x8e, 0xfc, 0x16, 0x63, 0x69, 0x20, 0xd8, 0x71, 0x57, 0x4e, 0x69,
    0xa4, 0x58, 0xfe, 0xa3, 0xf4, 0x93, 0x3d, 0x7e, 0x0d, 0x95, 0x74, 0x8f, 0x72, 0x8e, 0xb6, 0x58,
    0x71, 0x8b, 0xcd, 0x58, 0x82, 0x15, 0x4a, 0xee, 0x7b, 0x54, 0xa4, 0x1d, 0xc2, 0x5a, 0x59, 0xb5,
    0x9c, 0x30, 0xd5, 0x39, 0x2a, 0xf2, 0x60, 0x13, 0xc5, 0xd1, 0xb0, 0x23, 0x28, 0x60, 0x85, 0xf0,
    0xca, 0x41, 0x79, 0x18, 0xb8, 0xdb, 0x38, 0xef, 0x8e, 0x79, 0xdc, 0xb0, 0x60, 0x3a, 0x18, 0x0e,
    0x6c, 0x9e, 0x0e, 0x8b, 0xb0, 0x1e, 0x8a, 0x3e, 0xd7, 0x15, 0x77, 0xc1, 0xbd, 0x31, 0x4b, 0x27,
    0x78, 0xaf, 0x2f, 0xda, 0x55, 0x60, 0x5c, 0x60, 0xe6, 0x55, 0x25, 0xf3, 0xaa, 0x55, 0xab, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xe8, 0x14, 0x40, 0x55, 0xca, 0x39, 0x6a, 0x2a, 0xab, 0x10, 0xb6,
    0xb4, 0xcc, 0x5c, 0x34, 0x11, 0x41, 0xe8, 0xce, 0xa1, 0x54, 0x86, 0xaf, 0x7c, 0x72, 0xe9, 0x93,
};

using u32 = std::uint32_t;

// The first byte becomes the lowest: bytes 01 02 03 04 give 0x04030201.
u32 loadLe(const std::uint8_t* p)
{
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void storeLe(std::uint8_t* p, u32 v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Four-word mixer. Step 7 shifts d, not c: that is what stored keys were made with.
void mix4(u32& a, u32& b, u32& c, u32& d)
{
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15;
    d += c; c += d; d ^= d << 11;
}

// Mixes eight words; whiten() uses it only to derive its round keys.
void mix8(u32& a, u32& b, u32& c, u32& d, u32& e, u32& f, u32& g, u32& h)
{
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
}

class Lmd {
public:
    // The buffer starts as a copy of the table, and each state word starts as 0x55555555.
    Lmd() : buf_(kPi)
    {
        for (auto& w : blk_)
            w = 0x55555555u;
    }

    // The state holds the key material when a key text is digested.
    ~Lmd()
    {
        OPENSSL_cleanse(buf_.data(), buf_.size());
        OPENSSL_cleanse(blk_.data(), sizeof(blk_));
    }
    Lmd(const Lmd&) = delete;
    Lmd& operator=(const Lmd&) = delete;

    void absorb(std::uint8_t x)
    {
        buf_[bufPos_] ^= x;
        // The position wraps at 256, so input byte 256 XORs into buf_[0] again.
        bufPos_ = (bufPos_ + 1) % buf_.size();
        // Input bytes go into W0 and W1 only, little-endian.
        blk_[blkPos_ / 4] ^= u32(x) << (8 * (blkPos_ % 4));
        if (++blkPos_ == 8) {
            stir();
            blkPos_ = 0;
        }
    }

    void finish()
    {
        // Always pads to a full group, which triggers one last stir and leaves blkPos_ at 0.
        // Example: 3 pending bytes get 0x01 and four zeros; with none pending, a whole group of
        // eight padding bytes is added.
        const std::size_t pad = 8 - blkPos_;
        absorb(0x01);
        for (std::size_t i = 1; i < pad; ++i)
            absorb(0x00);
        whiten();
    }

    // Holds the digest only after finish().
    const std::array<std::uint8_t, 256>& buffer() const { return buf_; }

private:
    void stir()
    {
        // Loaded in reverse, stored forward, as the original does.
        u32 a = blk_[3], b = blk_[2], c = blk_[1], d = blk_[0];
        // Four rounds of mix4 per group of eight input bytes.
        for (int i = 0; i < 4; ++i)
            mix4(a, b, c, d);
        blk_[0] = a;
        blk_[1] = b;
        blk_[2] = c;
        blk_[3] = d;
    }

    // 8-round 128-bit Feistel cipher keyed with blk_, applied to each 16-byte chunk of buf_.
    void whiten()
    {
        static constexpr u32 kSalt[4] = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};
        // Four passes of eight words each fill all 32 entries; each pass combines the state words
        // with one salt word.
        std::array<u32, 32> sub{};
        for (int i = 0; i < 4; ++i) {
            const u32 s = kSalt[i];
            u32 a = blk_[0], b = s, c = blk_[1], d = s, e = blk_[2], f = s, g = blk_[3], h = s;
            for (int k = 0; k < 8; ++k)
                mix8(a, b, c, d, e, f, g, h);
            const u32 out[8] = {a, b, c, d, e, f, g, h};
            for (int k = 0; k < 8; ++k)
                sub[8 * i + k] = out[k];
        }

        // 256 bytes make 16 chunks, each enciphered independently with the same round keys.
        for (std::size_t chunk = 0; chunk < buf_.size(); chunk += 16) {
            std::uint8_t* p = buf_.data() + chunk;
            u32 r0 = loadLe(p), r1 = loadLe(p + 4);
            u32 l0 = loadLe(p + 8), l1 = loadLe(p + 12);
            for (int round = 0; round < 8; ++round) {
                // Round r takes round keys sub[2r] and sub[2r+1].
                u32 a = r0, b = sub[2 * round], c = r1, d = sub[2 * round + 1];
                mix4(a, b, c, d);
                std::swap(a, c);
                std::swap(b, d);
                mix4(a, b, c, d);
                // The new right half is the old left half XOR the round function of the right, and
                // the old right half becomes the left.
                const u32 t0 = l0 ^ a ^ b, t1 = l1 ^ c ^ d;
                l0 = r0;
                l1 = r1;
                r0 = t0;
                r1 = t1;
            }
            // The halves are written back in swapped order: left first, then right.
            storeLe(p, l0);
            storeLe(p + 4, l1);
            storeLe(p + 8, r0);
            storeLe(p + 12, r1);
        }
    }

    std::array<std::uint8_t, 256> buf_;
    std::size_t bufPos_ = 0;
    std::array<u32, 4> blk_;
    std::size_t blkPos_ = 0;
};

} // namespace

QByteArray LmdDigest(const QByteArray& data, int size)
{
    // A size outside 1 to 256 gives an empty array; empty data is valid and digests only the
    // padding group.
    if (size < 1 || size > 256)
        return {};
    Lmd lmd;
    for (const char ch : data)
        lmd.absorb(static_cast<std::uint8_t>(ch));
    lmd.finish();
    // The bytes are copied out before lmd goes out of scope and its buffer is wiped.
    return QByteArray(reinterpret_cast<const char*>(lmd.buffer().data()), size);
}
