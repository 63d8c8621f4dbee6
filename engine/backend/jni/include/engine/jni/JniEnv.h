// The Java VM the native library runs in, and the small JNI helpers every caller needs.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

namespace engine::jni {

/// The calling thread's environment in `vm`. A thread the VM does not know yet is attached, and
/// detached again when it ends. Null when `vm` is null or attaching failed.
JNIEnv* currentEnv(JavaVM* vm);

/// A Java string as UTF-8 (a lone surrogate becomes U+FFFD), its chars released again; nothing
/// for a null string.
std::optional<std::string> readUtf8(JNIEnv* env, jstring text);

/// Clears a pending Java exception and returns its description ("java.lang.X: message");
/// empty when none was pending.
std::string takeException(JNIEnv* env);

/// The description of a Java exception ("java.lang.X: message"), never throwing itself.
std::string describe(JNIEnv* env, jthrowable error);

/// Owns one JNI local reference and deletes it when leaving scope.
template <typename T>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
  ~LocalRef() {
    if (ref_) env_->DeleteLocalRef(ref_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  T get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  JNIEnv* env_;
  T ref_;
};

}  // namespace engine::jni
