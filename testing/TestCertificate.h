// A self-signed TLS certificate and key written as PEM files, for local HTTPS servers in tests.
//
//   auto cert = testing::TestCertificate::Create(dir, "IP:127.0.0.1");
//   testing::LocalHttpServer server(cert.certFile, cert.keyFile);
//   engine::AppConfig::Set("tls_ca_file", cert.certFile);   // trust it
//
// Any thread.
#pragma once

#include <string>

namespace quorin::testing {

struct TestCertificate {
  std::string certFile;
  std::string keyFile;
  // Writes "<name>.crt" and "<name>.key" into `folder` for a certificate valid for
  // `subjectAltName` (e.g. "IP:127.0.0.1" or "DNS:localhost"). Empty files names on failure.
  static TestCertificate Create(const std::string& folder, const std::string& subjectAltName,
                                const std::string& name = "server");
};

}  // namespace quorin::testing
