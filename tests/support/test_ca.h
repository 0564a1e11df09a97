// A certificate authority made afresh for one test, and server certificates signed by it, so
// that https tests verify certificates for real without a fixture that could expire.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace recomp::test {

struct FreeKey {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct FreeCert {
  void operator()(X509* p) const { X509_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, FreeKey>;
using CertPtr = std::unique_ptr<X509, FreeCert>;

// A certificate and its private key.
struct KeyPair {
  CertPtr cert;
  KeyPtr key;
};

class TestCa {
 public:
  TestCa() : ca_(make("recomp test authority", 1, nullptr, "critical,CA:TRUE", {})) {}

  // The authority's certificate as PEM text, what a client is handed to trust it.
  std::string pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> out{BIO_new(BIO_s_mem()), &BIO_free};
    check(out && PEM_write_bio_X509(out.get(), ca_.cert.get()) == 1, "PEM_write_bio_X509");
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return {data, static_cast<std::size_t>(length)};
  }

  // The name OpenSSL looks the authority up by in a folder of certificates ("1a2b3c4d.0").
  std::string hashedName() const {
    char name[16];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca_.cert.get()));
    return name;
  }

  // A server certificate for `altNames`, such as "IP:127.0.0.1,DNS:localhost".
  KeyPair issue(std::string_view altNames) {
    return make("recomp test server", ++issued_, &ca_, "critical,CA:FALSE", altNames);
  }

 private:
  static void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string{"test authority: "} + what + " failed");
  }

  static void addExtension(X509* cert, X509V3_CTX& context, int nid, const std::string& value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "X509V3_EXT_conf_nid");
    const int added = X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "X509_add_ext");
  }

  // A P-256 key and a certificate valid from an hour ago for a day, signed by `issuer` or,
  // without one, by itself.
  static KeyPair make(const char* commonName, long serial, const KeyPair* issuer,
                      const char* constraints, std::string_view altNames) {
    KeyPair made{CertPtr{X509_new()}, KeyPtr{EVP_EC_gen("P-256")}};
    X509* cert = made.cert.get();
    check(cert != nullptr && made.key != nullptr, "making a key");
    check(X509_set_version(cert, 2) == 1 &&
              ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(cert), 86400) != nullptr &&
              X509_set_pubkey(cert, made.key.get()) == 1,
          "filling the certificate");
    X509_NAME* name = X509_get_subject_name(cert);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                     0) == 1,
          "X509_NAME_add_entry_by_txt");
    X509* signer = issuer != nullptr ? issuer->cert.get() : cert;
    EVP_PKEY* signerKey = issuer != nullptr ? issuer->key.get() : made.key.get();
    check(X509_set_issuer_name(cert, X509_get_subject_name(signer)) == 1, "X509_set_issuer_name");

    X509V3_CTX context;
    X509V3_set_ctx(&context, signer, cert, nullptr, nullptr, 0);
    addExtension(cert, context, NID_basic_constraints, constraints);
    addExtension(cert, context, NID_subject_key_identifier, "hash");
    if (issuer == nullptr) {
      addExtension(cert, context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      addExtension(cert, context, NID_authority_key_identifier, "keyid:always");
      addExtension(cert, context, NID_key_usage, "critical,digitalSignature");
      addExtension(cert, context, NID_ext_key_usage, "serverAuth");
      addExtension(cert, context, NID_subject_alt_name, std::string{altNames});
    }
    check(X509_sign(cert, signerKey, EVP_sha256()) > 0, "X509_sign");
    return made;
  }

  KeyPair ca_;
  long issued_ = 1;  // the serial number of the newest certificate
};

}  // namespace recomp::test
