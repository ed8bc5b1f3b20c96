// Tests of tarvimek.exe as a file: its version record, its icon, its manifest and its kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The version functions come with windows.h.
#include "linefiles/windows_api.h"

namespace {

// The tarvimek.exe built beside this test program.
std::wstring ProgramFile() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  std::wstring path = self;
  // Keeps everything up to and including the last separator: for "C:\out\t.exe" that separator is
  // at index 6, so substr(0, 7) gives "C:\out\". With no separator, npos + 1 wraps to 0 and the
  // bare file name remains.
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tarvimek.exe";
}

// Reads the whole version record afresh for each test. The pointers VerQueryValueW hands out point
// into that buffer, so it must not be resized while one is in use.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(ProgramFile().c_str(), &ignored);
    // A size of 0 means the call failed. The fatal assertion ends SetUp, and the test body is then
    // skipped.
    ASSERT_GT(size, 0u) << "no version record";
    record.resize(size);
    ASSERT_TRUE(::GetFileVersionInfoW(ProgramFile().c_str(), 0, size, record.data()));
  }

  // The string value `name` under Russian, code page 1251; "(absent)" when missing.
  std::wstring StringValue(const std::wstring& name) {
    // The key joins language and code page as four hex digits each: 0419 is Russian and 04E3 is
    // 1251.
    const std::wstring key = L"\\StringFileInfo\\041904E3\\" + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(record.data(), key.c_str(), &value, &length)) return L"(absent)";
    // A zero length is a string that is present but empty, so the pointer is not read; this keeps
    // it apart from "(absent)".
    return length == 0 ? std::wstring() : std::wstring(static_cast<const wchar_t*>(value));
  }

  std::vector<char> record;
};

TEST_F(ProgramFileTest, FixedPartCarriesVersion1130) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each DWORD packs two version numbers, the higher in its upper word: 0x00010001 is 1.1 and
  // 0x00030000 is 3.0, together 1.1.3.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00030000u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(ProgramFileTest, RussianStringsWithCodePage1251) {
  EXPECT_EQ(StringValue(L"FileVersion"), L"1.1.3.0");
  EXPECT_EQ(StringValue(L"ProductVersion"), L"1.0.0.0");
  EXPECT_FALSE(StringValue(L"CompanyName").empty());
  // "(absent)" is not empty, so the check above would pass for a missing name; this one rules that
  // out.
  EXPECT_NE(StringValue(L"CompanyName"), L"(absent)");
  EXPECT_EQ(StringValue(L"ProductName"), L"Tarvimek");
  for (const wchar_t* empty : {L"FileDescription", L"InternalName", L"LegalCopyright",
                               L"LegalTrademarks", L"OriginalFilename", L"Comments"}) {
    EXPECT_EQ(StringValue(empty), L"") << "present and empty: " << static_cast<const void*>(empty);
  }

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Four bytes are exactly one pair of WORDs, language then code page.
  ASSERT_EQ(length, 4u);
  const auto* translation = static_cast<const WORD*>(value);
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);
}

TEST(ProgramFile, CarriesAnIconAndAManifestAndIsAWindowProgramForThisMachine) {
  // Mapped as data, the program's resources can be searched without running its code.
  const HMODULE image = ::LoadLibraryExW(ProgramFile().c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  // The window class in tform1.cpp loads its icons by this same number, 1.
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */),
            nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */),
            nullptr);
  ::FreeLibrary(image);

  std::ifstream in(std::filesystem::path(ProgramFile()), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  // The DOS header's e_lfanew is the file offset of the PE headers.
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(bytes.data() + dos->e_lfanew);
  ASSERT_EQ(headers->Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
#ifdef _WIN64
  EXPECT_EQ(headers->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
#else
  EXPECT_EQ(headers->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
#endif
}

}  // namespace
