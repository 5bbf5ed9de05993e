#include "download/PasswordCipher.h"

#include <algorithm>
#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace zv {
namespace {

constexpr size_t kBlock = 16;

// A key text folded into a zeroed buffer: byte i of the text is XORed into byte i mod size.
template <size_t N> std::array<unsigned char, N> Fold(std::string_view text) {
    std::array<unsigned char, N> out{};
    for (size_t i = 0; i < text.size(); ++i)
        out[i % N] ^= static_cast<unsigned char>(text[i]);
    return out;
}

// Key and initial vector exist only for one use and are wiped after it. The initial vector is
// made for the record: ECB does not read it.
std::string RunCipher(std::string_view input, bool encipher) {
    auto key = Fold<32>("VEL_Mora");
    auto iv = Fold<16>("Tamselo_Brooke");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    std::string out(input.size() + kBlock, '\0');
    int written = 0;
    int finalWritten = 0;
    const bool ok =
        ctx &&
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), iv.data(),
                          encipher ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) == 1 &&
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                           &finalWritten) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    if (!ok)
        throw std::runtime_error("AES-256-ECB is not available");
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

// Standard Base64 with "=" padding and no line breaks.
std::string ToBase64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0'); // EVP_EncodeBlock adds a NUL
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// The stored text read as it always was: "=" and every byte outside the alphabet are skipped,
// each four characters give three bytes, a tail of two or three gives one or two, a lone
// character at the end no whole byte. EVP_DecodeBlock wants whole padded quads and decodes
// each "=" of the padding to a zero byte, which is trimmed again.
std::string FromBase64(std::string_view stored) {
    std::string text;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(text), InAlphabet);
    if (text.size() % 4 == 1)
        text.pop_back();
    const size_t padding = (4 - text.size() % 4) % 4;
    text.append(padding, '=');
    if (text.empty())
        return {};
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) // cannot happen for the alphabet alone; nothing read is nothing deciphered
        return {};
    bytes.resize(static_cast<size_t>(n) - padding);
    return bytes;
}

} // namespace

std::string EncipherPassword(std::string_view password) {
    if (password.empty())
        return {};
    std::string padded(password);
    const size_t n = kBlock - password.size() % kBlock;
    padded.append(n, static_cast<char>(n));
    std::string enciphered = RunCipher(padded, true);
    OPENSSL_cleanse(padded.data(), padded.size());
    return ToBase64(enciphered);
}

Result<std::string> DecipherPassword(std::string_view stored) {
    std::string bytes = FromBase64(stored);
    if (bytes.size() < kBlock)
        return Error{ErrorCode::InvalidData, "Rijndael: Input not valid - too short"};
    // Only whole blocks are deciphered; a ragged tail carries no block.
    bytes.resize(bytes.size() / kBlock * kBlock);
    std::string plain = RunCipher(bytes, false);
    const unsigned v = static_cast<unsigned char>(plain.back());
    if (v < 1 || v > kBlock)
        return std::string();
    plain.resize(plain.size() - v);
    return plain;
}

} // namespace zv
