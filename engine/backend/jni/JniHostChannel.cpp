#include "engine/jni/JniHostChannel.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/Stage.h"
#include "engine/jni/JniEnv.h"

namespace engine::jni {

namespace {

bool isInstanceOf(JNIEnv* env, jthrowable error, const char* classPath) {
  LocalRef<jclass> type(env, env->FindClass(classPath));
  return type && env->IsInstanceOf(error, type.get());
}

// A class or method that is not there is the stage's to report; anything else that stopped the
// lookup (a failing static initialiser, say) is logged here, since it would look like "missing".
void dropLookupFailure(JNIEnv* env, const std::string& what) {
  LocalRef<jthrowable> error(env, env->ExceptionOccurred());
  if (!error) return;
  env->ExceptionClear();
  const bool notFound = isInstanceOf(env, error.get(), "java/lang/ClassNotFoundException") ||
                        isInstanceOf(env, error.get(), "java/lang/NoClassDefFoundError") ||
                        isInstanceOf(env, error.get(), "java/lang/NoSuchMethodError");
  if (notFound) return;
  log("host lookup of %s failed: %s", what.c_str(), describe(env, error.get()).c_str());
}

jobject callObject(JNIEnv* env, jobject target, const char* classPath, const char* method,
                   const char* signature) {
  LocalRef<jclass> type(env, env->FindClass(classPath));
  if (!type) return nullptr;
  const jmethodID id = env->GetMethodID(type.get(), method, signature);
  if (!id) return nullptr;
  jobject result = env->CallObjectMethod(target, id);
  return env->ExceptionCheck() ? nullptr : result;
}

jobject contextClassLoader(JNIEnv* env) {
  LocalRef<jclass> threadClass(env, env->FindClass("java/lang/Thread"));
  if (!threadClass) return nullptr;
  const jmethodID current =
      env->GetStaticMethodID(threadClass.get(), "currentThread", "()Ljava/lang/Thread;");
  if (!current) return nullptr;
  LocalRef<jobject> thread(env, env->CallStaticObjectMethod(threadClass.get(), current));
  if (env->ExceptionCheck() || !thread) return nullptr;
  return callObject(env, thread.get(), "java/lang/Thread", "getContextClassLoader",
                    "()Ljava/lang/ClassLoader;");
}

}  // namespace

JniHostChannel::JniHostChannel(JavaVM* vm, jobject classLoader) : vm_(vm) {
  JNIEnv* env = currentEnv(vm_);
  if (!env || !classLoader) return;
  LocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
  if (loaderClass) {
    loadClass_ =
        env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  }
  if (loadClass_) {
    classLoader_ = env->NewGlobalRef(classLoader);
  } else {
    log("host channel: no ClassLoader.loadClass: %s", takeException(env).c_str());
  }
}

JniHostChannel::~JniHostChannel() {
  // Only a thread the VM knows may drop the reference; at process exit it may stay.
  void* env = nullptr;
  if (classLoader_ && vm_->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) {
    static_cast<JNIEnv*>(env)->DeleteGlobalRef(classLoader_);
  }
}

jclass JniHostChannel::findClass(JNIEnv* env, const std::string& classPath) {
  if (!classLoader_) return env->FindClass(classPath.c_str());
  std::string binaryName = classPath;
  std::replace(binaryName.begin(), binaryName.end(), '/', '.');
  LocalRef<jstring> name(env, env->NewStringUTF(binaryName.c_str()));
  if (!name) return nullptr;
  auto* type = static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name.get()));
  return env->ExceptionCheck() ? nullptr : type;
}

template <typename Call>
bool JniHostChannel::withStaticMethod(const std::string& classPath, const std::string& method,
                                      const std::string& signature, Call call) {
  JNIEnv* env = currentEnv(vm_);
  if (!env) {
    log("host channel: this thread has no Java environment");
    return false;
  }
  const std::string what = classPath + "." + method + signature;
  LocalRef<jclass> type(env, findClass(env, classPath));
  if (!type) {
    dropLookupFailure(env, what);
    return false;
  }
  const jmethodID id = env->GetStaticMethodID(type.get(), method.c_str(), signature.c_str());
  if (!id) {
    dropLookupFailure(env, what);
    return false;
  }
  call(env, type.get(), id);
  if (env->ExceptionCheck()) log("host %s threw %s", what.c_str(), takeException(env).c_str());
  return true;
}

bool JniHostChannel::callStaticVoid(const std::string& classPath, const std::string& method,
                                    const std::string& signature) {
  return withStaticMethod(classPath, method, signature, [](JNIEnv* env, jclass type, jmethodID id) {
    env->CallStaticVoidMethod(type, id);
  });
}

std::optional<bool> JniHostChannel::callStaticBoolean(const std::string& classPath,
                                                      const std::string& method,
                                                      const std::string& signature) {
  bool result = false;
  const bool found =
      withStaticMethod(classPath, method, signature, [&](JNIEnv* env, jclass type, jmethodID id) {
        const jboolean value = env->CallStaticBooleanMethod(type, id);
        result = !env->ExceptionCheck() && value != JNI_FALSE;
      });
  if (!found) return std::nullopt;
  return result;
}

bool JniHostChannel::callStaticWithText(const std::string& classPath, const std::string& method,
                                        const std::string& signature, const std::string& text) {
  return withStaticMethod(classPath, method, signature,
                          [&](JNIEnv* env, jclass type, jmethodID id) {
                            LocalRef<jstring> argument(env, env->NewStringUTF(text.c_str()));
                            if (argument) env->CallStaticVoidMethod(type, id, argument.get());
                          });
}

std::optional<std::string> JniHostChannel::callStaticString(const std::string& classPath,
                                                            const std::string& method,
                                                            const std::string& signature) {
  std::string result;
  const bool found =
      withStaticMethod(classPath, method, signature, [&](JNIEnv* env, jclass type, jmethodID id) {
        LocalRef<jstring> value(env, static_cast<jstring>(env->CallStaticObjectMethod(type, id)));
        if (env->ExceptionCheck() || !value) return;
        const char* chars = env->GetStringUTFChars(value.get(), nullptr);
        if (!chars) return;
        result = chars;
        env->ReleaseStringUTFChars(value.get(), chars);
      });
  if (!found) return std::nullopt;
  return result;
}

jobject findAppClassLoader(JNIEnv* env, const char* anchorClassPath) {
  if (anchorClassPath) {
    LocalRef<jclass> anchor(env, env->FindClass(anchorClassPath));
    if (anchor) {
      jobject loader = callObject(env, anchor.get(), "java/lang/Class", "getClassLoader",
                                  "()Ljava/lang/ClassLoader;");
      if (loader) return loader;
    }
    env->ExceptionClear();
  }
  jobject loader = contextClassLoader(env);
  if (!loader && env->ExceptionCheck()) {
    log("host channel: no context class loader: %s", takeException(env).c_str());
  }
  return loader;
}

bool installJniHost(JavaVM* vm, const char* anchorClassPath) {
  JNIEnv* env = currentEnv(vm);
  LocalRef<jobject> loader(env, env ? findAppClassLoader(env, anchorClassPath) : nullptr);
  if (!loader) log("host channel: no app class loader, host classes are found with FindClass");
  Stage::instance().setHostChannel(std::make_unique<JniHostChannel>(vm, loader.get()));
  return static_cast<bool>(loader);
}

}  // namespace engine::jni
