/*
 * Turns calls by name into JNI calls: it picks a member through Java reflection, caches its ID,
 * converts the arguments and runs the call. invoke and readStatic share one path: environment,
 * cache key, cache or search, JNI access, failure check, global reference. Their local references
 * live in a frame, so what leaves them is a number or a global reference. The low-level helpers
 * leave a Java exception pending, and failed() or takeException() clears it before the work goes
 * on. A Java failure gives an empty result and a log line written once per distinct text.
 */
#include "platform/java/JniSupport.h"

#include <set>
#include <unordered_map>
#include <vector>

#include "platform/java/JavaRuntime.h"

#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace eng {

JniRef::~JniRef() {
    JavaVM* vm = jni::vm();
    // Once the exit flag is set the JVM may be going down, so the reference is left to end with
    // the process.
    if (!ref || !vm || jni::exiting()) return;
    void* env = nullptr;
    // Asks the machine directly, so a destructor neither goes through the JavaRuntime singleton
    // nor attaches a thread, as env() may.
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK && env) static_cast<JNIEnv*>(env)->DeleteGlobalRef(ref);
}

namespace jni {

namespace {

// A method or field chosen once for a class, a name and the kinds of the arguments.
struct Member {
    // A cached entry has exactly one of these set: invoke stores a method and readStatic a field.
    // Both are IDs and not references, so they outlive the local frame they were found in.
    jmethodID method = nullptr;
    jfieldID field = nullptr;
    char kind = 'V';  // JNI type letter of the result: V, L, I, Z, J, S, B, C, F, D
};

std::unordered_map<std::string, Member>& memberCache() {
    static std::unordered_map<std::string, Member> cache;
    return cache;
}

std::set<std::string, std::less<>>& missingClasses() {
    static std::set<std::string, std::less<>> missing;
    return missing;
}

// The JNI letter for a class object as Class.getName() spells it.
char kindOf(const std::string& typeName) {
    if (typeName == "void") return 'V';
    if (typeName == "int") return 'I';
    if (typeName == "boolean") return 'Z';
    if (typeName == "long") return 'J';
    if (typeName == "short") return 'S';
    if (typeName == "byte") return 'B';
    if (typeName == "char") return 'C';
    if (typeName == "float") return 'F';
    if (typeName == "double") return 'D';
    return 'L';
}

// Each helper checks for a Java exception after every step (as JNI requires before the next
// call) and stops at one, leaving it pending for the caller's check.
jobject callObject(JNIEnv* env, jobject target, const char* cls, const char* name, const char* sig) {
    // A null return has two meanings, a failure or a Java null, so callers use ExceptionCheck() to
    // tell them apart.
    jclass c = env->FindClass(cls);
    if (env->ExceptionCheck() || !c) return nullptr;
    jmethodID m = env->GetMethodID(c, name, sig);
    if (env->ExceptionCheck() || !m) return nullptr;
    jobject r = env->CallObjectMethod(target, m);
    return env->ExceptionCheck() ? nullptr : r;
}

// Zero is both the failure value and a possible result, so callers must look for a pending
// exception before using it.
jint callIntMethod(JNIEnv* env, jobject target, const char* cls, const char* name) {
    jclass c = env->FindClass(cls);
    if (env->ExceptionCheck() || !c) return 0;
    jmethodID m = env->GetMethodID(c, name, "()I");
    if (env->ExceptionCheck() || !m) return 0;
    jint r = env->CallIntMethod(target, m);
    return env->ExceptionCheck() ? 0 : r;
}

std::string typeName(JNIEnv* env, jobject classObject) { return className(env, static_cast<jclass>(classObject)); }

// Whether a parameter of class `param` takes the argument.
bool accepts(JNIEnv* env, jclass param, const JavaValue& arg) {
    const std::string name = className(env, param);
    // Integers match int exactly, with no widening or boxing: 5 fits f(int) but neither f(long)
    // nor f(Object).
    if (std::holds_alternative<int32_t>(arg.value())) return name == "int";
    // Primitive parameters are ruled out here, so a null argument below can match only class and
    // array types.
    if (kindOf(name) != 'L') return false;
    if (std::holds_alternative<std::string>(arg.value())) {
        jclass stringClass = env->FindClass("java/lang/String");
        // The argument order matters: it asks whether a String can be assigned to the parameter,
        // so Object and CharSequence parameters pass too.
        return stringClass && env->IsAssignableFrom(stringClass, param);
    }
    const JavaObject& o = std::get<JavaObject>(arg.value());
    return !o.valid() || env->IsInstanceOf(o.ref()->ref, param);
}

// Finds the method through reflection so that an object argument matches a parameter of any of
// its supertypes (an activity passed where a context is declared). A Java exception on the way
// ends the search and stays pending for the caller's check.
std::optional<Member> chooseMethod(JNIEnv* env, jclass cls, std::string_view name, bool isStatic,
                                   std::initializer_list<JavaValue> args) {
    jobjectArray methods = static_cast<jobjectArray>(
        callObject(env, cls, "java/lang/Class", "getMethods", "()[Ljava/lang/reflect/Method;"));
    if (!methods || env->ExceptionCheck()) return std::nullopt;
    const jsize n = env->GetArrayLength(methods);
    for (jsize i = 0; i < n; ++i) {
        // Frees each round's local references, so a class with hundreds of public methods does not
        // fill the reference table.
        LocalFrame frame(env, 16);
        jobject m = env->GetObjectArrayElement(methods, i);
        jstring mName =
            static_cast<jstring>(callObject(env, m, "java/lang/reflect/Method", "getName", "()Ljava/lang/String;"));
        if (env->ExceptionCheck()) return std::nullopt;
        if (utf8(env, mName) != name) continue;
        // Bit 0x8 marks static: public static is 0x9, and 0x9 & 0x8 is nonzero; plain public is
        // 0x1 and gives 0.
        const bool mStatic = (callIntMethod(env, m, "java/lang/reflect/Method", "getModifiers") & 0x8) != 0;
        if (env->ExceptionCheck()) return std::nullopt;
        if (mStatic != isStatic) continue;
        jobjectArray params = static_cast<jobjectArray>(
            callObject(env, m, "java/lang/reflect/Method", "getParameterTypes", "()[Ljava/lang/Class;"));
        if (env->ExceptionCheck()) return std::nullopt;
        if (!params || env->GetArrayLength(params) != static_cast<jsize>(args.size())) continue;
        bool match = true;
        jsize p = 0;
        for (const JavaValue& a : args) {
            jclass param = static_cast<jclass>(env->GetObjectArrayElement(params, p++));
            if (!accepts(env, param, a)) {
                match = false;
                break;
            }
        }
        // accepts() can answer false because of a Java error too, so this check has to come before
        // the result is read as a mismatch.
        if (env->ExceptionCheck()) return std::nullopt;
        if (!match) continue;
        jobject ret = callObject(env, m, "java/lang/reflect/Method", "getReturnType", "()Ljava/lang/Class;");
        if (env->ExceptionCheck()) return std::nullopt;
        Member member;
        member.kind = kindOf(typeName(env, ret));
        member.method = env->FromReflectedMethod(m);
        // The first accepted method in the order of getMethods wins; overloads are not ranked by
        // how closely they fit.
        if (member.method) return member;
    }
    return std::nullopt;
}

std::string argKey(JNIEnv* env, const JavaValue& a) {
    if (std::holds_alternative<int32_t>(a.value())) return "int";
    if (std::holds_alternative<std::string>(a.value())) return "java.lang.String";
    const JavaObject& o = std::get<JavaObject>(a.value());
    // A null has no class, so it gets its own key: the method picked for a null argument is cached
    // apart from the one for a real object.
    if (!o.valid()) return "null";
    LocalFrame frame(env, 4);
    return className(env, env->GetObjectClass(o.ref()->ref));
}

}  // namespace

JavaVM*& vm() {
    static JavaVM* running = nullptr;
    return running;
}

bool& exiting() {
    static bool flag = false;
    return flag;
}

JNIEnv* env() {
    if (!JavaRuntime::instance().available()) return nullptr;
#ifdef __ANDROID__
    return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
#else
    JavaVM* machine = vm();
    if (!machine) return nullptr;
    void* e = nullptr;
    if (machine->GetEnv(&e, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(e);
    // A thread the JVM has not seen is attached here and stays attached, so its later calls
    // succeed at GetEnv.
    if (machine->AttachCurrentThread(&e, nullptr) == JNI_OK) return static_cast<JNIEnv*>(e);
    return nullptr;
#endif
}

std::optional<std::string> takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return std::nullopt;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before toString() is called, as JNI allows few calls while an exception is pending.
    // If toString() throws too, that second exception is dropped and the default text stands.
    env->ExceptionClear();
    LocalFrame frame(env, 8);
    std::string text = "unknown Java exception";
    jstring s = static_cast<jstring>(callObject(env, t, "java/lang/Throwable", "toString", "()Ljava/lang/String;"));
    if (env->ExceptionCheck()) env->ExceptionClear();
    else if (s) text = utf8(env, s);
    env->DeleteLocalRef(t);
    return text;
}

// Clears a pending exception as it reports it, so the caller may make JNI calls again whatever the
// result.
bool failed(JNIEnv* env, std::string_view what) {
    auto e = takeException(env);
    if (!e) return false;
    JavaRuntime::instance().reportFailure("Java: " + std::string(what) + " failed: " + *e);
    return true;
}

// The JniRef owns the new global reference and deletes it with the last copy; the local one stays
// with the caller's frame.
std::shared_ptr<JniRef> global(JNIEnv* env, jobject local) {
    if (!local) return nullptr;
    jobject g = env->NewGlobalRef(local);
    if (!g) {
        env->ExceptionClear();
        return nullptr;
    }
    return std::make_shared<JniRef>(g);
}

std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Gives names as Class.getName() does, so an int array comes out as "[I". It must be entered with
// no exception pending, and it swallows one raised by the look-up itself.
std::string className(JNIEnv* env, jclass cls) {
    if (!cls) return {};
    LocalFrame frame(env, 4);
    jstring name = static_cast<jstring>(callObject(env, cls, "java/lang/Class", "getName", "()Ljava/lang/String;"));
    if (takeException(env)) return {};
    return utf8(env, name);
}

std::shared_ptr<JniRef> findClass(JNIEnv* env, std::string_view dottedName, bool quiet) {
    const std::string name(dottedName);
    // A miss is remembered for the process, so looking the class up again costs no JNI work and no
    // log line. This holds for a quiet miss too: a later look-up that is not quiet stays silent.
    if (missingClasses().count(name)) return nullptr;
    LocalFrame frame(env, 8);
    jobject cls = nullptr;
#ifdef __ANDROID__
    // A thread that native code started sees only the system classes; the app's classes come
    // from the activity's class loader.
    jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
    jobject loader =
        activity ? callObject(env, activity, "android/content/Context", "getClassLoader", "()Ljava/lang/ClassLoader;")
                 : nullptr;
    if (loader && !env->ExceptionCheck()) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        jmethodID load =
            loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
        jstring jname = env->NewStringUTF(name.c_str());
        if (load && jname) cls = env->CallObjectMethod(loader, load, jname);
    }
#else
    // FindClass wants slashes: "org.example.Thing" becomes "org/example/Thing", while the error
    // text keeps the dotted form.
    std::string slashed = name;
    for (char& c : slashed)
        if (c == '.') c = '/';
    cls = env->FindClass(slashed.c_str());
#endif
    auto e = takeException(env);
    if (!cls || e) {
        missingClasses().insert(name);
        if (!quiet)
            JavaRuntime::instance().reportFailure("Java: class '" + name + "' not found (" + e.value_or("no class") +
                                                  ")");
        return nullptr;
    }
    return global(env, cls);
}

CallResult invoke(jobject target, bool isStatic, std::string_view name, std::initializer_list<JavaValue> args) {
    JNIEnv* e = env();
    if (!e || !target) return {};
    // Room for the fixed look-ups plus two per argument: 3 arguments ask for 22 slots. Strings
    // made for text arguments are freed with the frame.
    LocalFrame frame(e, static_cast<jint>(16 + 2 * args.size()));
    if (!frame.ok()) return {};
    jclass cls = isStatic ? static_cast<jclass>(target) : e->GetObjectClass(target);
    const std::string owner = className(e, cls);
    // For example, show on an org.example.Thing with an int and a text gives
    // "org.example.Thing.show(int,java.lang.String,)". The argument kinds are in the key so that
    // overloads are cached apart.
    std::string key = owner + (isStatic ? "::" : ".") + std::string(name) + "(";
    for (const JavaValue& a : args) key += argKey(e, a) + ",";
    key += ")";
    const std::string what = owner + "." + std::string(name);

    auto& cache = memberCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto chosen = chooseMethod(e, cls, name, isStatic, args);
        if (failed(e, what)) return {};
        // A miss is not cached, so the search runs again on the next call, though the line is
        // logged once.
        if (!chosen) {
            JavaRuntime::instance().reportFailure("Java: no public " + std::string(isStatic ? "static " : "") +
                                                  "method " + key + " on '" + owner + "'");
            return {};
        }
        it = cache.emplace(key, *chosen).first;
    }
    const Member m = it->second;

    std::vector<jvalue> values(args.size());
    size_t i = 0;
    // Object arguments lend their pointer only; args keeps the handles alive until the call
    // returns.
    for (const JavaValue& a : args) {
        jvalue& v = values[i++];
        if (auto* n = std::get_if<int32_t>(&a.value())) v.i = *n;
        else if (auto* s = std::get_if<std::string>(&a.value())) v.l = e->NewStringUTF(s->c_str());
        else v.l = std::get<JavaObject>(a.value()).valid() ? std::get<JavaObject>(a.value()).ref()->ref : nullptr;
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    CallResult r;
    jobject obj = nullptr;
    auto asInt = [&](auto x) { r.integer = static_cast<int32_t>(x); };
    if (isStatic) {
        // JNI requires the call that fits the return type. Long, float and double methods run, but
        // their result is dropped and integer stays unset.
        switch (m.kind) {
            case 'V': e->CallStaticVoidMethodA(cls, m.method, argv); break;
            case 'L': obj = e->CallStaticObjectMethodA(cls, m.method, argv); break;
            case 'I': asInt(e->CallStaticIntMethodA(cls, m.method, argv)); break;
            case 'Z': asInt(e->CallStaticBooleanMethodA(cls, m.method, argv)); break;
            case 'S': asInt(e->CallStaticShortMethodA(cls, m.method, argv)); break;
            case 'B': asInt(e->CallStaticByteMethodA(cls, m.method, argv)); break;
            case 'C': asInt(e->CallStaticCharMethodA(cls, m.method, argv)); break;
            case 'J': e->CallStaticLongMethodA(cls, m.method, argv); break;
            case 'F': e->CallStaticFloatMethodA(cls, m.method, argv); break;
            default: e->CallStaticDoubleMethodA(cls, m.method, argv); break;
        }
    } else {
        switch (m.kind) {
            case 'V': e->CallVoidMethodA(target, m.method, argv); break;
            case 'L': obj = e->CallObjectMethodA(target, m.method, argv); break;
            case 'I': asInt(e->CallIntMethodA(target, m.method, argv)); break;
            case 'Z': asInt(e->CallBooleanMethodA(target, m.method, argv)); break;
            case 'S': asInt(e->CallShortMethodA(target, m.method, argv)); break;
            case 'B': asInt(e->CallByteMethodA(target, m.method, argv)); break;
            case 'C': asInt(e->CallCharMethodA(target, m.method, argv)); break;
            case 'J': e->CallLongMethodA(target, m.method, argv); break;
            case 'F': e->CallFloatMethodA(target, m.method, argv); break;
            default: e->CallDoubleMethodA(target, m.method, argv); break;
        }
    }
    if (failed(e, what)) return {};
    r.ok = true;
    // obj is a local reference that ends with the frame, so it is made global first. A void method
    // or a Java null gives ok with an empty object.
    r.object = global(e, obj);
    return r;
}

CallResult readStatic(jclass cls, std::string_view name) {
    JNIEnv* e = env();
    if (!e || !cls) return {};
    LocalFrame frame(e, 16);
    if (!frame.ok()) return {};
    const std::string owner = className(e, cls);
    // Has no parenthesis, unlike a method key, so a field and a method of one name cannot collide
    // in the shared cache.
    const std::string key = owner + "::" + std::string(name);
    auto& cache = memberCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        jstring jname = e->NewStringUTF(std::string(name).c_str());
        jclass classClass = e->FindClass("java/lang/Class");
        jmethodID getField =
            classClass ? e->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;")
                       : nullptr;
        jobject field = (getField && jname) ? e->CallObjectMethod(cls, getField, jname) : nullptr;
        if (failed(e, "static field " + key) || !field) return {};
        const bool isStatic = (callIntMethod(e, field, "java/lang/reflect/Field", "getModifiers") & 0x8) != 0;
        jobject type = callObject(e, field, "java/lang/reflect/Field", "getType", "()Ljava/lang/Class;");
        if (failed(e, "static field " + key)) return {};
        // getField also finds instance fields, which the static getters below must not be given.
        if (!isStatic) {
            JavaRuntime::instance().reportFailure("Java: field " + key + " is not static");
            return {};
        }
        Member m;
        m.kind = kindOf(typeName(e, type));
        m.field = e->FromReflectedField(field);
        if (failed(e, "static field " + key) || !m.field) return {};
        it = cache.emplace(key, m).first;
    }
    const Member m = it->second;
    CallResult r;
    jobject obj = nullptr;
    switch (m.kind) {
        case 'L': obj = e->GetStaticObjectField(cls, m.field); break;
        case 'I': r.integer = e->GetStaticIntField(cls, m.field); break;
        case 'Z': r.integer = e->GetStaticBooleanField(cls, m.field); break;
        case 'S': r.integer = e->GetStaticShortField(cls, m.field); break;
        case 'B': r.integer = e->GetStaticByteField(cls, m.field); break;
        case 'C': r.integer = e->GetStaticCharField(cls, m.field); break;
        // A long, float or double field is not read: ok becomes true with both results empty.
        default: break;
    }
    if (failed(e, "static field " + key)) return {};
    r.ok = true;
    r.object = global(e, obj);
    return r;
}

}  // namespace jni
}  // namespace eng
