/*
 * Builds a P-256 key and an X.509 certificate signed with that same key in memory, then writes
 * both as PEM files. Create adds the extensions before it signs, because the signature covers
 * them, and opens the files only once signing has succeeded. A failed extension, signature or
 * write gives back an empty result; if the key's write fails, the certificate file written just
 * before it stays in the folder.
 */
#include "testing/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>

namespace quorin::testing {
namespace {

bool AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  // The certificate takes a copy of the extension, so ours is freed whether or not the add worked.
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

bool WritePem(const std::string& path, const std::function<int(FILE*)>& write) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = write(f) == 1;
  // fclose stands first so that the file is closed even after a failed write; it also flushes, so
  // a late disk error counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

TestCertificate TestCertificate::Create(const std::string& folder, const std::string& subjectAltName,
                                        const std::string& name) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) return {};
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quorin test"), -1,
                             -1, 0);
  // The issuer is a copy of the subject, so the name must be complete by now.
  X509_set_issuer_name(cert.get(), subject);
  if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), NID_subject_alt_name, subjectAltName) ||
      X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
    return {};
  TestCertificate out;
  out.certFile = (std::filesystem::path(folder) / (name + ".crt")).string();
  out.keyFile = (std::filesystem::path(folder) / (name + ".key")).string();
  if (!WritePem(out.certFile, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }) ||
      !WritePem(out.keyFile, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      }))
    return {};
  return out;
}

}  // namespace quorin::testing
