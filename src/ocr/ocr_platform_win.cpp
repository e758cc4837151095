// Text recognition on Windows: the recognizer of Windows.Media.Ocr through
// the Windows Runtime's ABI, with images decoded, scaled and cut by the
// Windows Imaging Component (the codecs behind the runtime's own decoder).
// mingw-w64 ships no usable declarations of the OCR, language, bitmap and
// buffer classes, so their interfaces are declared here in the runtime's published vtable
// order. Every call needs COM on the calling thread, as the recognition
// threads have it (a single-threaded apartment each).
#include <windows.h>
// The windows.h above comes first: the runtime headers need its types.
#include <asyncinfo.h>
#include <inspectable.h>
#include <objbase.h>
#include <roapi.h>
#include <wincodec.h>
#include <winstring.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/windows_error.h"
#include "ocr/ocr_platform.h"

namespace zelmo {
namespace {

// ---- the runtime's interfaces that mingw-w64 does not declare -------------

struct RtRect {
  // The runtime fills this struct through get_BoundingRect, so the four floats and their order are
  // a binary layout and not a matter of style.
  FLOAT x, y, width, height;
};

// Any IVectorView<T> of a runtime class: elements come back as the class's
// default interface.
struct IVectorViewAny : public IInspectable {
  // The element arrives through void** with a reference the caller must release. The callers here
  // name the type they expect and make no QueryInterface, so that type must be the element class's
  // default interface.
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, void** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE IndexOf(void* item, UINT32* index, boolean* found) = 0;
  // Not called here, like IndexOf; both keep the table the shape the runtime gives it.
  virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, void** items,
                                            UINT32* actual) = 0;
};

// Any IAsyncOperation<T> of a runtime class.
struct IAsyncOperationAny : public IInspectable {
  // The two Completed accessors are not called, since wait_for polls instead, but they must stay:
  // GetResults is reached by its position, the third slot after the six methods of IInspectable.
  // Removing or reordering a line here would call a different function without a compile error.
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(void** results) = 0;
};

// languages() reads the tag from it, and engine() only passes it on to TryCreateFromLanguage.
struct ILanguage : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_LanguageTag(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NativeName(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Script(HSTRING* value) = 0;
};

struct ILanguageFactory : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, ILanguage** result) = 0;
};

struct IOcrWord : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_BoundingRect(RtRect* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IOcrLine : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Words(IVectorViewAny** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct IOcrResult : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Lines(IVectorViewAny** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

// RecognizeAsync gets the bitmap as a bare IInspectable pointer. No conversion happens on the way,
// so the pointer must already be the bitmap's default interface, as the ISoftwareBitmapStatics
// methods return it.
struct IOcrEngine : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(IInspectable* bitmap,
                                                   IAsyncOperationAny** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** value) = 0;
};

// The static side of the engine class, reached through its activation factory. The two TryCreate
// methods can succeed and still leave the result null, so callers test both the HRESULT and the
// pointer.
struct IOcrEngineStatics : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IVectorViewAny** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language,
                                                          IOcrEngine** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryCreateFromUserProfileLanguages(IOcrEngine** result) = 0;
};

// Bitmaps are handed around as their default interface, never called here.
struct ISoftwareBitmapStatics : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Copy(IInspectable* source, IInspectable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Convert(IInspectable* source, INT32 format,
                                            IInspectable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConvertWithAlpha(IInspectable* source, INT32 format,
                                                     INT32 alpha, IInspectable** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCopyFromBuffer(IInspectable* source, INT32 format,
                                                         INT32 width, INT32 height,
                                                         IInspectable** result) = 0;
  // The call has no stride parameter, so the buffer must hold its rows packed without padding,
  // which is how WicImage::pixels_of lays them out.
  virtual HRESULT STDMETHODCALLTYPE CreateCopyWithAlphaFromBuffer(IInspectable* source,
                                                                  INT32 format, INT32 width,
                                                                  INT32 height, INT32 alpha,
                                                                  IInspectable** result) = 0;
};

// Buffers are handed to the bitmap class as IBuffer, never called here.
struct ICryptographicBufferStatics : public IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Compare(IInspectable* a, IInspectable* b, boolean* equal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandom(UINT32 length, IInspectable** buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GenerateRandomNumber(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateFromByteArray(UINT32 size, BYTE* value,
                                                        IInspectable** buffer) = 0;
};

// Each IID must belong to the interface struct it is used with. activation_factory writes the
// pointer through void**, so the compiler cannot notice a mismatched pair, and calls would then go
// through the wrong table.
constexpr IID IID_CRYPTOGRAPHIC_BUFFER_STATICS = {
    0x320b7e22, 0x3cb0, 0x4cdf, {0x86, 0x63, 0x1d, 0x28, 0x91, 0x00, 0x65, 0xeb}};
constexpr IID IID_OCR_ENGINE_STATICS = {
    0x5bffa85a, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xd4, 0x28, 0xa8}};
constexpr IID IID_LANGUAGE_FACTORY = {
    0x9b0252ac, 0x0c27, 0x44f8, {0xb7, 0x92, 0x97, 0x93, 0xfb, 0x66, 0xc6, 0x3e}};
constexpr IID IID_SOFTWARE_BITMAP_STATICS = {
    0xdf0385db, 0x672f, 0x4a9d, {0x80, 0x6e, 0xc2, 0x44, 0x2f, 0x34, 0x3e, 0x86}};

// BitmapPixelFormat and BitmapAlphaMode values.
constexpr INT32 PIXELS_GRAY8 = 62;
// Four bytes a pixel in the order blue, green, red, alpha, the same memory order as both 32-bit
// WIC formats in CHOICES.
constexpr INT32 PIXELS_BGRA8 = 87;
constexpr INT32 ALPHA_PREMULTIPLIED = 0;
constexpr INT32 ALPHA_IGNORE = 2;

// ---- small owners ----------------------------------------------------------

// UTF-8 and the runtime's UTF-16, through the path conversions of the program.
std::wstring wide(const std::string& text) { return path_from_utf8(text).native(); }
std::string narrow(const std::wstring& text) { return path_to_utf8(std::filesystem::path(text)); }

// Holds one COM reference and releases it on destruction. It does not call AddRef: it adopts the
// reference that a call writes through put(). It can be moved but not copied, so each reference is
// released once. A Ref must be gone before its thread uninitialises COM.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // Swapping leaves the old pointer in the source, which releases it when it is destroyed itself.
  // Moving a Ref onto itself changes nothing.
  Ref& operator=(Ref&& other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases what is held before giving out the address, so a reused Ref does not leak. The Ref is
  // null until the call writes to it, and stays null if the call fails without writing.
  T** put() {
    if (p_) p_->Release();
    p_ = nullptr;
    return &p_;
  }
  // For calls that return an interface as void**. The cast drops the type, so the IID or the
  // element asked for must really be a T.
  void** put_void() { return reinterpret_cast<void**>(put()); }

 private:
  T* p_ = nullptr;
};

// Owns one HSTRING. A null handle is a valid value, as the runtime uses it for the empty string.
class HString {
 public:
  // A failed creation is not reported: the handle stays null and the runtime then sees an empty
  // string.
  explicit HString(const std::wstring& text) {
    if (FAILED(WindowsCreateString(text.c_str(), static_cast<UINT32>(text.size()), &h_)))
      h_ = nullptr;
  }
  HString() = default;
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  ~HString() {
    if (h_) WindowsDeleteString(h_);
  }
  HSTRING get() const { return h_; }
  // Unlike Ref::put, this does not free a string already held, so it is for a freshly made
  // HString. The loops that use it declare a new one in each round.
  HSTRING* put() { return &h_; }
  // The length comes from the runtime and not from a terminator, so embedded null characters
  // survive. A null handle gives an empty string.
  std::string utf8() const {
    UINT32 length = 0;
    const wchar_t* raw = h_ ? WindowsGetStringRawBuffer(h_, &length) : nullptr;
    return raw ? narrow(std::wstring(raw, length)) : std::string();
  }

 private:
  HSTRING h_ = nullptr;
};

// E_FAIL, for example, starts as "HRESULT 0x80004005: " with the system's text after it. The code
// takes ten characters and a terminator, which fits the buffer. The tests look for the "HRESULT
// 0x" prefix in the messages shown to the user.
std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("HRESULT ") + code + ": " + windows_error_text(static_cast<unsigned long>(hr));
}

// Only negative codes count as failures, so S_FALSE passes. The type thrown matters: recognize()
// and max_dimension() catch std::runtime_error to fall back.
void check(HRESULT hr, const char* what) {
  if (FAILED(hr)) throw std::runtime_error(hresult_text(hr) + "（" + what + "）");
}

template <typename T>
void activation_factory(const wchar_t* class_name, const IID& iid, Ref<T>& out) {
  // The class name goes into the error text, so a class that is not registered is named in the
  // message. The Wine test relies on this.
  const HString name(class_name);
  check(RoGetActivationFactory(name.get(), iid, out.put_void()), narrow(class_name).c_str());
}

// Waits for an operation while the thread's apartment keeps answering:
// whatever the runtime posts to this thread is dispatched in between.
void wait_for(IAsyncOperationAny* operation) {
  // The status lives on IAsyncInfo, a separate interface of the same operation object. Returning
  // normally means Completed, which is what makes GetResults valid afterwards; cancellation and
  // failure leave by exception.
  Ref<IAsyncInfo> info;
  check(operation->QueryInterface(IID_IAsyncInfo, info.put_void()), "IAsyncInfo");
  for (;;) {
    AsyncStatus status = Started;
    check(info->get_Status(&status), "IAsyncInfo.Status");
    if (status == Completed) return;
    if (status == Canceled) throw std::runtime_error("文字認識が取り消されました");
    if (status == Error) {
      // Preset because the result of get_ErrorCode is ignored: if that call fails too, the
      // exception still carries a failure code.
      HRESULT error = E_FAIL;
      info->get_ErrorCode(&error);
      throw std::runtime_error(hresult_text(error));
    }
    // Sleeps at most 5 ms, or less when a message arrives, and then the status is read again.
    // MWMO_INPUTAVAILABLE also wakes it for input that is already queued but was seen before;
    // without it such a message would wait out the timeout.
    MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    // Empties the queue before the next look at the status. A single-threaded apartment receives
    // calls from other apartments as window messages, so leaving them undispatched could block the
    // very work being waited for.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// ---- decoding with the Windows Imaging Component ---------------------------

// Pixels ready to become a runtime bitmap.
class WicBitmap : public OcrBitmap {
 public:
  // The pixels must be packed rows, top row first, in the given format, with width times height
  // times the bytes of a pixel in total. Nothing checks this here; runtime_bitmap passes the
  // values on as they are.
  WicBitmap(int width, int height, INT32 format, INT32 alpha, std::vector<BYTE> pixels)
      : width_(width),
        height_(height),
        format_(format),
        alpha_(alpha),
        pixels_(std::move(pixels)) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  INT32 format() const { return format_; }
  INT32 alpha() const { return alpha_; }
  const std::vector<BYTE>& pixels() const { return pixels_; }

 private:
  int width_, height_;
  INT32 format_, alpha_;
  std::vector<BYTE> pixels_;
};

// The formats tried in turn: premultiplied colour, colour without alpha, grey.
struct PixelChoice {
  // The first member is what WIC converts to, and the next two are the runtime's names for the
  // same bytes. They must agree, since the runtime gets the raw memory. The last is bytes per
  // pixel, from which pixels_of computes the stride.
  const GUID* wic;
  INT32 format;
  INT32 alpha;
  UINT bytes;
};
// The order is the preference: the first format that converts and copies wins. The second entry
// has an unused fourth byte, so its alpha has to be ignored or that byte would be read as
// transparency.
const PixelChoice CHOICES[] = {
    {&GUID_WICPixelFormat32bppPBGRA, PIXELS_BGRA8, ALPHA_PREMULTIPLIED, 4},
    {&GUID_WICPixelFormat32bppBGR, PIXELS_BGRA8, ALPHA_IGNORE, 4},
    {&GUID_WICPixelFormat8bppGray, PIXELS_GRAY8, ALPHA_IGNORE, 1},
};

// Keeps the frame and the factory and no pixels of its own. Each whole() or band() call builds a
// new WIC chain over the frame and copies out just the rows it needs.
class WicImage : public OcrImage {
 public:
  WicImage(Ref<IWICImagingFactory> factory, Ref<IWICBitmapFrameDecode> frame, UINT w, UINT h)
      : factory_(std::move(factory)),
        frame_(std::move(frame)),
        width_(static_cast<int>(w)),
        height_(static_cast<int>(h)) {}
  int width() const override { return width_; }
  int height() const override { return height_; }

  // Throws when no format works, while band() returns null for the same failure.
  std::unique_ptr<OcrBitmap> whole() override {
    for (const PixelChoice& choice : CHOICES)
      if (auto bitmap = pixels_of(frame_.get(), choice, width_, 0, height_)) return bitmap;
    throw std::runtime_error("画像の色を変換できません");
  }

  // Cuts rows out of the image as it would look at the scaled size, so top and rows count scaled
  // pixels. A 1000x800 image with a scaled size of 2000x1600, top 400 and rows 300 gives a
  // 2000x300 bitmap, drawn from about source rows 200 to 349. Failure to scale, convert or copy
  // gives null.
  std::unique_ptr<OcrBitmap> band(int scaled_width, int scaled_height, int top, int rows) override {
    IWICBitmapSource* source = frame_.get();
    Ref<IWICBitmapScaler> scaler;
    // At the original size the frame is read directly, which skips needless resampling.
    if (scaled_width != width_ || scaled_height != height_) {
      if (FAILED(factory_->CreateBitmapScaler(scaler.put())) ||
          FAILED(scaler->Initialize(frame_.get(), static_cast<UINT>(scaled_width),
                                    static_cast<UINT>(scaled_height),
                                    WICBitmapInterpolationModeFant)))
        return nullptr;
      source = scaler.get();
    }
    for (const PixelChoice& choice : CHOICES)
      if (auto bitmap = pixels_of(source, choice, scaled_width, top, rows)) return bitmap;
    return nullptr;
  }

 private:
  // Tries one format and returns null on any failure, so that the caller can go on to the next
  // choice. WIC works on demand: the converter is only set up first, and CopyPixels pulls the
  // requested rows through it and through the scaler if there is one.
  std::unique_ptr<OcrBitmap> pixels_of(IWICBitmapSource* source, const PixelChoice& choice,
                                       int width, int top, int rows) {
    Ref<IWICFormatConverter> converter;
    if (FAILED(factory_->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(source, *choice.wic, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return nullptr;
    // Rows are packed without padding. For width 1000 and 300 rows, a colour choice has a stride
    // of 4000 and 1,200,000 bytes, and grey has 1000 and 300,000.
    const UINT stride = static_cast<UINT>(width) * choice.bytes;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * static_cast<size_t>(rows));
    const WICRect rect = {0, top, width, rows};
    // A rectangle that reaches outside the source fails here and ends as null.
    if (FAILED(
            converter->CopyPixels(&rect, stride, static_cast<UINT>(pixels.size()), pixels.data())))
      return nullptr;
    return std::make_unique<WicBitmap>(width, rows, choice.format, choice.alpha, std::move(pixels));
  }

  Ref<IWICImagingFactory> factory_;
  Ref<IWICBitmapFrameDecode> frame_;
  int width_, height_;
};

// ---- recognition through Windows.Media.Ocr -----------------------------------

// A runtime bitmap of the pixels, converted to grey when asked.
void runtime_bitmap(const WicBitmap& bitmap, bool gray, Ref<IInspectable>& out) {
  Ref<ICryptographicBufferStatics> buffers;
  activation_factory(L"Windows.Security.Cryptography.CryptographicBuffer",
                     IID_CRYPTOGRAPHIC_BUFFER_STATICS, buffers);
  Ref<IInspectable> buffer;
  // A copy, because CreateFromByteArray takes a non-const pointer and the bitmap must stay
  // unchanged for a second attempt in grey.
  std::vector<BYTE> bytes = bitmap.pixels();
  check(buffers->CreateFromByteArray(static_cast<UINT32>(bytes.size()), bytes.data(), buffer.put()),
        "CryptographicBuffer.CreateFromByteArray");
  Ref<ISoftwareBitmapStatics> bitmaps;
  activation_factory(L"Windows.Graphics.Imaging.SoftwareBitmap", IID_SOFTWARE_BITMAP_STATICS,
                     bitmaps);
  Ref<IInspectable> made;
  check(bitmaps->CreateCopyWithAlphaFromBuffer(buffer.get(), bitmap.format(), bitmap.width(),
                                               bitmap.height(), bitmap.alpha(), made.put()),
        "SoftwareBitmap.CreateCopyFromBuffer");
  // Pixels that are grey already need no conversion, whatever the caller asked. The move swaps, so
  // whatever out held before is released with made on return.
  if (!gray || bitmap.format() == PIXELS_GRAY8) {
    out = std::move(made);
    return;
  }
  check(bitmaps->ConvertWithAlpha(made.get(), PIXELS_GRAY8, ALPHA_IGNORE, out.put()),
        "SoftwareBitmap.Convert");
}

// Turns the runtime's result into plain values, so the returned lines hold no COM references. Any
// failing call throws, and a partial result is dropped.
OcrWordLines lines_of(IOcrResult* result) {
  OcrWordLines out;
  Ref<IVectorViewAny> lines;
  check(result->get_Lines(lines.put()), "OcrResult.Lines");
  UINT32 line_count = 0;
  check(lines->get_Size(&line_count), "OcrResult.Lines");
  for (UINT32 i = 0; i < line_count; ++i) {
    Ref<IOcrLine> line;
    check(lines->GetAt(i, line.put_void()), "OcrResult.Lines");
    Ref<IVectorViewAny> words;
    check(line->get_Words(words.put()), "OcrLine.Words");
    UINT32 word_count = 0;
    check(words->get_Size(&word_count), "OcrLine.Words");
    std::vector<OcrWord> row;
    for (UINT32 j = 0; j < word_count; ++j) {
      Ref<IOcrWord> word;
      check(words->GetAt(j, word.put_void()), "OcrLine.Words");
      RtRect box{};
      check(word->get_BoundingRect(&box), "OcrWord.BoundingRect");
      HString text;
      check(word->get_Text(text.put()), "OcrWord.Text");
      // The box is passed on as the runtime gives it, in pixels of the bitmap that was recognized.
      // Nothing here adds a band's top or undoes its scaling.
      row.push_back(OcrWord{text.utf8(), box.x, box.y, box.width, box.height});
    }
    // Lines without words are left out, so each row returned has at least one word.
    if (!row.empty()) out.push_back(std::move(row));
  }
  return out;
}

// One full attempt: build the runtime bitmap, start the operation, wait, then fetch the result.
// The wait has to come before GetResults, which fails on an operation that has not finished.
OcrWordLines recognize_with(IOcrEngine* engine, const WicBitmap& bitmap, bool gray) {
  Ref<IInspectable> runtime;
  runtime_bitmap(bitmap, gray, runtime);
  Ref<IAsyncOperationAny> operation;
  check(engine->RecognizeAsync(runtime.get(), operation.put()), "OcrEngine.RecognizeAsync");
  wait_for(operation.get());
  Ref<IOcrResult> result;
  check(operation->GetResults(result.put_void()), "OcrEngine.RecognizeAsync");
  return lines_of(result.get());
}

// Keeps one engine for its lifetime and uses it for each recognize() call.
class RuntimeRecognizer : public OcrRecognizer {
 public:
  explicit RuntimeRecognizer(Ref<IOcrEngine> engine) : engine_(std::move(engine)) {}

  OcrWordLines recognize(const OcrBitmap& bitmap) override {
    // A bitmap of another class throws std::bad_cast here, before any recognition starts. Bitmaps
    // made by WicImage fit.
    const auto& pixels = dynamic_cast<const WicBitmap&>(bitmap);
    // Any std::runtime_error leads to the second attempt, not just a refused format. For a bitmap
    // that is grey already this is a plain retry with the same pixels. An error from the second
    // attempt reaches the caller.
    try {
      return recognize_with(engine_.get(), pixels, false);
    } catch (const std::runtime_error&) {
      // Some engines refuse colour bitmaps; grey is what they all take.
      return recognize_with(engine_.get(), pixels, true);
    }
  }

 private:
  Ref<IOcrEngine> engine_;
};

void ocr_statics(Ref<IOcrEngineStatics>& out) {
  activation_factory(L"Windows.Media.Ocr.OcrEngine", IID_OCR_ENGINE_STATICS, out);
}

// Holds no state: each method fetches the factories it needs again, so no COM pointer is kept
// between calls.
class RuntimePlatform : public OcrPlatform {
 public:
  std::string interface_name() const override { return "Windows.Media.Ocr"; }

  std::vector<std::string> languages() override {
    Ref<IOcrEngineStatics> statics;
    ocr_statics(statics);
    Ref<IVectorViewAny> list;
    check(statics->get_AvailableRecognizerLanguages(list.put()),
          "OcrEngine.AvailableRecognizerLanguages");
    UINT32 count = 0;
    check(list->get_Size(&count), "OcrEngine.AvailableRecognizerLanguages");
    std::vector<std::string> tags;
    for (UINT32 i = 0; i < count; ++i) {
      Ref<ILanguage> language;
      check(list->GetAt(i, language.put_void()), "OcrEngine.AvailableRecognizerLanguages");
      HString tag;
      check(language->get_LanguageTag(tag.put()), "Language.LanguageTag");
      tags.push_back(tag.utf8());
    }
    return tags;
  }

  // Errors become "unknown" here instead of an exception, unlike in languages(). A reported limit
  // of 0 counts as unknown too, because no image could satisfy it.
  std::optional<int> max_dimension() override {
    try {
      Ref<IOcrEngineStatics> statics;
      ocr_statics(statics);
      UINT32 cap = 0;
      if (FAILED(statics->get_MaxImageDimension(&cap)) || cap == 0) return std::nullopt;
      return static_cast<int>(cap);
    } catch (const std::runtime_error&) {
      return std::nullopt;
    }
  }

  std::unique_ptr<OcrImage> open(const std::filesystem::path& path) override {
    return open_ocr_image(path);
  }

  // Two kinds of failure: a tag that CreateLanguage refuses throws, while a language for which no
  // engine can be made gives null.
  std::unique_ptr<OcrRecognizer> engine(const std::string& tag) override {
    Ref<ILanguageFactory> factory;
    activation_factory(L"Windows.Globalization.Language", IID_LANGUAGE_FACTORY, factory);
    const HString text(wide(tag));
    Ref<ILanguage> language;
    check(factory->CreateLanguage(text.get(), language.put()), "Language");
    Ref<IOcrEngineStatics> statics;
    ocr_statics(statics);
    Ref<IOcrEngine> engine;
    // The pointer is tested as well because the call can succeed with a null engine when no
    // recognizer for the language is installed.
    if (FAILED(statics->TryCreateFromLanguage(language.get(), engine.put())) || !engine)
      return nullptr;
    return std::make_unique<RuntimeRecognizer>(std::move(engine));
  }

  // Lets the runtime choose from the languages of the user's profile; null when none of them
  // yields an engine.
  std::unique_ptr<OcrRecognizer> engine_for_user() override {
    Ref<IOcrEngineStatics> statics;
    ocr_statics(statics);
    Ref<IOcrEngine> engine;
    if (FAILED(statics->TryCreateFromUserProfileLanguages(engine.put())) || !engine) return nullptr;
    return std::make_unique<RuntimeRecognizer>(std::move(engine));
  }
};

}  // namespace

std::string ocr_system_name() { return "Windows"; }

std::string ocr_japanese_hint() {
  return "[設定]→[時刻と言語]→[言語と地域]→日本語の "
         "[…]→[言語のオプション]から追加できることがあります。";
}

// Opens the file and checks its size, but leaves copying pixels to the returned image. COM must be
// initialised on the calling thread, or CoCreateInstance fails and check throws.
std::unique_ptr<OcrImage> open_ocr_image(const std::filesystem::path& path) {
  Ref<IWICImagingFactory> factory;
  check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, factory.put_void()),
        "WICImagingFactory");
  Ref<IWICBitmapDecoder> decoder;
  const HRESULT opened = factory->CreateDecoderFromFilename(
      path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, decoder.put());
  // Written out instead of using check() so that the message names the file.
  if (FAILED(opened)) throw std::runtime_error(hresult_text(opened) + ": " + path_to_utf8(path));
  Ref<IWICBitmapFrameDecode> frame;
  // Only the first frame is used, so further pages of a TIFF or frames of a GIF are ignored.
  check(decoder->GetFrame(0, frame.put()), "BitmapDecoder");
  UINT width = 0, height = 0;
  check(frame->GetSize(&width, &height), "BitmapDecoder");
  // Refused here so that the scaling and stride arithmetic in WicImage starts from a real size.
  if (width == 0 || height == 0)
    throw std::runtime_error("画像の大きさが 0 です: " + path_to_utf8(path));
  return std::make_unique<WicImage>(std::move(factory), std::move(frame), width, height);
}

std::unique_ptr<OcrPlatform> bind_ocr_platform() {
  // The classes must be there; what they can recognise is asked later.
  Ref<IOcrEngineStatics> statics;
  // Both factories are fetched just to see whether they exist, and are released on return. The
  // engine class comes first, so where the runtime lacks both, the error names
  // Windows.Media.Ocr.OcrEngine, as the Wine test expects.
  ocr_statics(statics);
  Ref<ISoftwareBitmapStatics> bitmaps;
  activation_factory(L"Windows.Graphics.Imaging.SoftwareBitmap", IID_SOFTWARE_BITMAP_STATICS,
                     bitmaps);
  return std::make_unique<RuntimePlatform>();
}

}  // namespace zelmo
