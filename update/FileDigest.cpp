/*
 * Reads the file in 64 KiB blocks into an OpenSSL SHA-256 digest context and renders the result as
 * lower-case hexadecimal. Failing to open the file, read it, or run any digest step gives an empty
 * string.
 */
#include "update/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

std::string Sha256OfFile(const std::string& path) {
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<unsigned char> block(64 * 1024);
  size_t read;
  while ((read = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
    if (EVP_DigestUpdate(context.get(), block.data(), read) != 1) return {};
  }
  // fread returns zero both at end of file and on a read error, so the error flag decides whether
  // the digest can be trusted.
  if (std::ferror(file.get())) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}
