// The one Java VM of a test process (a process cannot create a second one) and class loaders
// over the compiled host directories, so that the host classes are app classes, not system ones.
#pragma once

#include <jni.h>

#include <string>

namespace jnitest {

/// The VM, created on first use with the JNI checks on.
JavaVM* vm();
/// The calling thread's environment (the thread is attached when needed).
JNIEnv* env();

/// A new class loader (a global reference) over the class directory `directory`, whose parent
/// is the system loader; the VM's own class path holds no host class.
jobject directoryLoader(const std::string& directory);
/// The class `binaryName` ("com.x.Y") through `loader`; aborts the test run when missing.
jclass loadClass(jobject loader, const char* binaryName);

/// The names the full host activity of `loader` recorded since the last take.
std::string takeCalls(jobject loader);
/// Sets the full host's connectivity answer.
void setConnected(jobject loader, bool connected);

/// The calling thread's java.lang.Thread, a local reference.
jobject currentThread();

/// A trace line without its time stamp ("host rateus ()V called").
std::string withoutTime(const std::string& line);

/// Fails the test run when a Java exception is pending on this thread.
void expectNoPendingException();

}  // namespace jnitest
