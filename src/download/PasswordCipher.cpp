#include "download/PasswordCipher.h"

#include "download/Base64.h"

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

} // namespace

std::string EncipherPassword(std::string_view password) {
    if (password.empty())
        return {};
    std::string padded(password);
    const size_t n = kBlock - password.size() % kBlock;
    padded.append(n, static_cast<char>(n));
    std::string enciphered = RunCipher(padded, true);
    OPENSSL_cleanse(padded.data(), padded.size());
    return Base64Encode(enciphered);
}

Result<std::string> DecipherPassword(std::string_view stored) {
    std::string bytes = Base64Decode(stored);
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
