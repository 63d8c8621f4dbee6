#include "JavaTestVm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/jni/JniEnv.h"

namespace jnitest {

namespace {

[[noreturn]] void fail(const char* what) {
  JNIEnv* e = env();
  if (e && e->ExceptionCheck()) e->ExceptionDescribe();
  std::fprintf(stderr, "Java test VM: %s\n", what);
  std::abort();
}

JavaVM* createVm() {
  JavaVMOption options[] = {
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      {const_cast<char*>("-Xrs"), nullptr},
      {const_cast<char*>("-Xmx64m"), nullptr},
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = sizeof options / sizeof options[0];
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* created = nullptr;
  void* mainEnv = nullptr;
  if (JNI_CreateJavaVM(&created, &mainEnv, &args) != JNI_OK) {
    std::fprintf(stderr, "Java test VM: JNI_CreateJavaVM failed\n");
    std::abort();
  }
  return created;
}

jobject newObject(JNIEnv* e, const char* classPath, const char* signature, jobject argument) {
  engine::jni::LocalRef<jclass> type(e, e->FindClass(classPath));
  if (!type) fail(classPath);
  const jmethodID constructor = e->GetMethodID(type.get(), "<init>", signature);
  if (!constructor) fail(classPath);
  jobject object = e->NewObject(type.get(), constructor, argument);
  if (e->ExceptionCheck()) fail(classPath);
  return object;
}

jobject callObject(JNIEnv* e, jobject target, const char* method, const char* signature) {
  engine::jni::LocalRef<jclass> type(e, e->GetObjectClass(target));
  const jmethodID id = e->GetMethodID(type.get(), method, signature);
  if (!id) fail(method);
  jobject result = e->CallObjectMethod(target, id);
  if (e->ExceptionCheck() || !result) fail(method);
  return result;
}

jmethodID staticMethod(jclass type, const char* name, const char* signature) {
  const jmethodID id = env()->GetStaticMethodID(type, name, signature);
  if (!id) fail(name);
  return id;
}

}  // namespace

JavaVM* vm() {
  static JavaVM* const theVm = createVm();
  return theVm;
}

JNIEnv* env() {
  return engine::jni::currentEnv(vm());
}

jobject directoryLoader(const std::string& directory) {
  JNIEnv* e = env();
  using engine::jni::LocalRef;
  LocalRef<jstring> path(e, e->NewStringUTF(directory.c_str()));
  LocalRef<jobject> file(e, newObject(e, "java/io/File", "(Ljava/lang/String;)V", path.get()));
  LocalRef<jobject> uri(e, callObject(e, file.get(), "toURI", "()Ljava/net/URI;"));
  LocalRef<jobject> url(e, callObject(e, uri.get(), "toURL", "()Ljava/net/URL;"));
  LocalRef<jclass> urlClass(e, e->FindClass("java/net/URL"));
  LocalRef<jobjectArray> urls(e, e->NewObjectArray(1, urlClass.get(), url.get()));
  LocalRef<jobject> loader(
      e, newObject(e, "java/net/URLClassLoader", "([Ljava/net/URL;)V", urls.get()));
  if (!loader) fail("URLClassLoader");
  return e->NewGlobalRef(loader.get());
}

jclass loadClass(jobject loader, const char* binaryName) {
  JNIEnv* e = env();
  engine::jni::LocalRef<jclass> loaderClass(e, e->GetObjectClass(loader));
  const jmethodID load =
      e->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  engine::jni::LocalRef<jstring> name(e, e->NewStringUTF(binaryName));
  auto* type = static_cast<jclass>(e->CallObjectMethod(loader, load, name.get()));
  if (e->ExceptionCheck() || !type) fail(binaryName);
  return type;
}

std::string takeCalls(jobject loader) {
  JNIEnv* e = env();
  engine::jni::LocalRef<jclass> host(e,
                                     loadClass(loader, "com.footprinttrails.app.TrailsActivity"));
  engine::jni::LocalRef<jstring> calls(
      e, static_cast<jstring>(e->CallStaticObjectMethod(
             host.get(), staticMethod(host.get(), "takeCalls", "()Ljava/lang/String;"))));
  if (e->ExceptionCheck()) fail("takeCalls");
  return engine::jni::readUtf8(e, calls.get()).value_or("<null>");
}

void setConnected(jobject loader, bool connected) {
  JNIEnv* e = env();
  engine::jni::LocalRef<jclass> type(e, loadClass(loader, "com.footprinttrails.app.Connectivity"));
  e->CallStaticVoidMethod(type.get(), staticMethod(type.get(), "setConnected", "(Z)V"),
                          connected ? JNI_TRUE : JNI_FALSE);
  expectNoPendingException();
}

jobject currentThread() {
  JNIEnv* e = env();
  engine::jni::LocalRef<jclass> type(e, e->FindClass("java/lang/Thread"));
  jobject thread = e->CallStaticObjectMethod(
      type.get(), staticMethod(type.get(), "currentThread", "()Ljava/lang/Thread;"));
  if (e->ExceptionCheck() || !thread) fail("currentThread");
  return thread;
}

std::string withoutTime(const std::string& line) {
  const auto space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

void expectNoPendingException() {
  JNIEnv* e = env();
  EXPECT_FALSE(e->ExceptionCheck());
  if (e->ExceptionCheck()) {
    e->ExceptionDescribe();
    e->ExceptionClear();
  }
}

}  // namespace jnitest
