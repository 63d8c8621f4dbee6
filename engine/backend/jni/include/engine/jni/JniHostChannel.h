// The host channel over real JNI: static methods of the app's Java classes, called from any
// thread.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

#include "engine/HostChannel.h"

namespace engine::jni {

class JniHostChannel final : public HostChannel {
 public:
  /// Finds host classes through `classLoader` (kept as a global reference), which works on any
  /// thread. Without a loader classes are found with FindClass, which on a thread the VM did
  /// not start sees only the system class path.
  JniHostChannel(JavaVM* vm, jobject classLoader);
  ~JniHostChannel() override;
  JniHostChannel(const JniHostChannel&) = delete;
  JniHostChannel& operator=(const JniHostChannel&) = delete;

  /// Calls a static "()V" method; false when the class or method was not found. An exception
  /// thrown by the method is logged and cleared.
  bool callStaticVoid(const std::string& classPath, const std::string& method,
                      const std::string& signature) override;
  /// Calls a static "()Z" method; nothing when the class or method was not found, false when
  /// the method threw (logged and cleared).
  std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& method,
                                        const std::string& signature) override;
  /// Calls a static "(Ljava/lang/String;)V" method with `text`; false when the class or method
  /// was not found. An exception thrown by the method is logged and cleared.
  bool callStaticWithText(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::string& text) override;
  /// Calls a static "()Ljava/lang/String;" method; nothing when the class or method was not
  /// found, an empty text when it threw (logged and cleared) or answered null.
  std::optional<std::string> callStaticString(const std::string& classPath,
                                              const std::string& method,
                                              const std::string& signature) override;

 private:
  template <typename Call>
  bool withStaticMethod(const std::string& classPath, const std::string& method,
                        const std::string& signature, Call call);
  jclass findClass(JNIEnv* env, const std::string& classPath);

  JavaVM* vm_;
  jobject classLoader_ = nullptr;
  jmethodID loadClass_ = nullptr;
};

/// The app's class loader as a local reference: the loader of `anchorClassPath` when FindClass
/// finds it on this thread (in JNI_OnLoad it searches the library's own loader), else the
/// current thread's context class loader; null when neither is there.
jobject findAppClassLoader(JNIEnv* env, const char* anchorClassPath);

/// Start-up in JNI_OnLoad: captures the app's class loader as above and
/// installs a JniHostChannel as the stage's host. False when no loader was found (the channel
/// then falls back to FindClass).
bool installJniHost(JavaVM* vm, const char* anchorClassPath);

}  // namespace engine::jni
