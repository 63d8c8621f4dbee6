#include "engine/jni/JniEnv.h"

namespace engine::jni {

namespace {

// Threads this library attached detach again when they end, or the VM would keep them forever.
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local AttachedThread attachedThread;

// AttachCurrentThread takes JNIEnv** in Android's jni.h and void** in the JDK's.
struct EnvOut {
  JNIEnv** env;
  operator JNIEnv**() const { return env; }
  operator void**() const { return reinterpret_cast<void**>(env); }
};

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool isHighSurrogate(jchar unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(jchar unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string utf16ToUtf8(const jchar* units, jsize length) {
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    const jchar unit = units[i];
    if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(units[i + 1])) {
      appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace

JNIEnv* currentEnv(JavaVM* vm) {
  if (!vm) return nullptr;
  void* env = nullptr;
  const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
  if (status == JNI_OK) return static_cast<JNIEnv*>(env);
  if (status != JNI_EDETACHED) return nullptr;
  JNIEnv* attached = nullptr;
  if (vm->AttachCurrentThread(EnvOut{&attached}, nullptr) != JNI_OK) return nullptr;
  attachedThread.vm = vm;
  return attached;
}

std::optional<std::string> readUtf8(JNIEnv* env, jstring text) {
  if (!text) return std::nullopt;
  const jsize length = env->GetStringLength(text);
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units) return std::nullopt;
  std::string utf8 = utf16ToUtf8(units, length);
  env->ReleaseStringChars(text, units);
  return utf8;
}

std::string describe(JNIEnv* env, jthrowable error) {
  const std::string unknown = "unknown Java exception";
  LocalRef<jclass> type(env, env->GetObjectClass(error));
  const jmethodID toString = env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;");
  if (!toString) {
    env->ExceptionClear();
    return unknown;
  }
  LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(error, toString)));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return unknown;
  }
  return readUtf8(env, text.get()).value_or(unknown);
}

std::string takeException(JNIEnv* env) {
  LocalRef<jthrowable> error(env, env->ExceptionOccurred());
  if (!error) return {};
  env->ExceptionClear();
  return describe(env, error.get());
}

}  // namespace engine::jni
