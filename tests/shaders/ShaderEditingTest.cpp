// The shader editor's window-free parts: reading compiler logs by line, GLSL
// colouring, and the document (undo of its own, find, save, check).
#include <gtest/gtest.h>

#include <SFML/Graphics/Shader.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "shaders/GlslSyntax.h"
#include "shaders/ShaderDocument.h"
#include "shaders/ShaderLog.h"
#include "support/TempDir.h"

namespace {

using shaderlog::Severity;

// A table of one-line logs, a form for each row. The parser must pick out the line, the column
// where the form has one, and the message with the severity word, codes such as C1008 and the
// position stripped off.
TEST(ShaderLog, ReadsEachDriversFormByLine) {
    struct Case {
        const char* what;
        const char* log;
        int line, column;
        Severity severity;
        const char* message;
    } cases[] = {
        {"Mesa", "0:8(2): error: syntax error, unexpected '}'", 8, 2, Severity::Error, "syntax error, unexpected '}'"},
        {"Mesa warning", "0:3(10): warning: extension `GL_foo' unsupported", 3, 10, Severity::Warning,
         "extension `GL_foo' unsupported"},
        {"NVIDIA", "0(12) : error C1008: undefined variable \"x\"", 12, 0, Severity::Error, "undefined variable \"x\""},
        {"AMD, Intel", "ERROR: 0:5: 'x' : undeclared identifier", 5, 0, Severity::Error, "'x' : undeclared identifier"},
        {"glslang with a file name", "ERROR: glow.frag:7: 'vec5' : no matching type", 7, 0, Severity::Error,
         "'vec5' : no matching type"},
        {"Apple warning", "WARNING: 0:2: extension not supported", 2, 0, Severity::Warning, "extension not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<shaderlog::Diagnostic> got = shaderlog::parse(c.log);
        // A fatal check, because the lines below index got[0] and would read past an empty vector.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].line, c.line);
        EXPECT_EQ(got[0].column, c.column);
        EXPECT_EQ(got[0].severity, c.severity);
        EXPECT_EQ(got[0].message, c.message);
    }
}

TEST(ShaderLog, LinesOfNoFormAreNotesAndMessagesGroupByLine) {
    const std::vector<shaderlog::Diagnostic> got = shaderlog::parse(
        "Failed to compile fragment shader:\n0:4(5): error: `a' undeclared\n\n0:4(9): error: type mismatch\n"
        "0:6(1): warning: unused\n");
    // Five lines go in and four diagnostics come out: a note, two errors and a warning. The empty
    // line between the errors yields nothing.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].severity, Severity::Note);
    EXPECT_EQ(got[0].line, 0);
    // Messages of one line are joined by a line feed in log order, with none after the last.
    EXPECT_EQ(shaderlog::messagesAt(got, 4), "`a' undeclared\ntype mismatch");
    EXPECT_EQ(shaderlog::messagesAt(got, 6), "unused");
    EXPECT_EQ(shaderlog::messagesAt(got, 5), "");
    EXPECT_EQ(shaderlog::messagesAt(got, 0), ""); // a note names no line
    EXPECT_TRUE(shaderlog::hasError(got));
    EXPECT_FALSE(shaderlog::hasError(shaderlog::parse("0:1(1): warning: unused\n")));
}

// Writes the runs of a line as text, such as "k[uniform]p[ ]", so that a table row can hold the
// expected result. The comment state goes in and comes out through inComment, as it does when a
// caller colours line after line.
std::string kinds(const std::string& line, bool& inComment) {
    std::string out;
    std::size_t expected = 0;
    for (const glsl::Run& run : glsl::colourLine(line, inComment)) {
        EXPECT_EQ(run.begin, expected) << "runs leave no gap";
        expected = run.end;
        // The run's kind is the index here, so the letters must stand in the order of the
        // enumerators. A kind added to the syntax needs its letter at the same position, or the
        // lookup reads the wrong letter or past the array.
        const char* names[] = {"p", "k", "t", "b", "n", "c", "#"};
        out += std::string(names[static_cast<int>(run.kind)]) + "[" + line.substr(run.begin, run.end - run.begin) + "]";
    }
    // The check in the loop finds gaps between runs but not text left out after the last one; this
    // one does. An empty line passes with no runs at all.
    EXPECT_EQ(expected, line.size()) << "runs cover the line";
    return out;
}

TEST(GlslSyntax, ColoursWordsNumbersCommentsAndPreprocessorLines) {
    struct Case {
        const char* line;
        bool commentBefore, commentAfter;
        const char* runs;
    } cases[] = {
        {"uniform float gain;", false, false, "k[uniform]p[ ]t[float]p[ gain;]"},
        {"x = 1.5e3 * gl_FragCoord.x; // scale", false, false,
         "p[x = ]n[1.5e3]p[ * ]b[gl_FragCoord]p[.x; ]c[// scale]"},
        {"  #version 120 // old", false, false, "p[  ]#[#version 120 ]c[// old]"},
        {"a /* open", false, true, "p[a ]c[/* open]"},
        {"still */ return;", true, false, "c[still */]p[ ]k[return]p[;]"},
        {"inside", true, true, "c[inside]"},
        {"float2 vec3x", false, false, "p[float2 vec3x]"}, // only whole words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A copy for each row, since the colouring changes it in place.
        bool inComment = c.commentBefore;
        EXPECT_EQ(kinds(c.line, inComment), c.runs);
        EXPECT_EQ(inComment, c.commentAfter);
    }
}

// Opens a small shader from a folder of its own for each test, so edits and saves of one test
// can't reach another.
class Document : public ::testing::Test {
protected:
    orntest::TempDir dir;
    ShaderDocument doc;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string path = dir.file("glow.frag");

    void SetUp() override {
        orntest::writeFile(path, "void main()\n{\n}\n");
        std::string why;
        // If the opening fails here, GoogleTest skips the test body, so the tests can rely on an
        // open document.
        ASSERT_TRUE(doc.open("lvl/glow.frag", KindFragmentShader, path, why)) << why;
    }
};

// The time is an argument in seconds, so the pauses need no waiting. Six edits make four undo
// steps: those at 10.0, 10.3 and 10.9 join, and those at 11.0, 11.1 and 13.0 stand alone.
TEST_F(Document, TypingWithoutAPauseIsOneUndoStepAndANewLineEndsIt) {
    const std::string start = doc.text();
    doc.edit(start + "/", 10.0);
    doc.edit(start + "//", 10.3);
    doc.edit(start + "// x", 10.9);   // still within a second of the last key
    doc.edit(start + "// x\n", 11.0); // a new line: its own step
    // Only 0.1 s after the new line, yet the undo list below stops between the two: typing after a
    // new line doesn't join its step.
    doc.edit(start + "// x\ny", 11.1);
    doc.edit(start + "// x\nyz", 13.0); // after a pause: its own step
    ASSERT_TRUE(doc.dirty());
    // The texts after each undo, newest first. The current one, ending in "yz", is missing because
    // the first undo already leaves it.
    const std::vector<std::string> expected = {start + "// x\ny", start + "// x\n", start + "// x", start};
    for (const std::string& text : expected) {
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.text(), text);
    }
    EXPECT_FALSE(doc.undo());
    // Back at the text that was opened, the document counts as unchanged again, although there is
    // still something to redo.
    EXPECT_FALSE(doc.dirty());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.text(), start + "// x");
    // A new edit drops what could be redone.
    doc.edit("changed", 20.0);
    EXPECT_FALSE(doc.canRedo());
}

TEST_F(Document, FindWrapsAroundAndLinesCount) {
    doc.edit("a b a\nb a\n", 1.0);
    // A match at the starting offset counts, so a search for the next one has to start past the
    // last hit.
    EXPECT_EQ(doc.find("a", 0), 0u);
    EXPECT_EQ(doc.find("a", 1), 4u);
    EXPECT_EQ(doc.find("a", 5), 8u);
    EXPECT_EQ(doc.find("a", 9), 0u); // on from the start
    EXPECT_EQ(doc.find("zz", 0), std::string::npos);
    // Unlike std::string::find, which finds an empty string where it starts, an empty search finds
    // nothing here.
    EXPECT_EQ(doc.find("", 0), std::string::npos);
    EXPECT_EQ(doc.lineOf(0), 1);
    EXPECT_EQ(doc.lineOf(8), 2);
}

TEST_F(Document, SaveWritesTheFileAndAFileThatCannotBeReadOpensNothing) {
    doc.edit("uniform float gain;\nvoid main() { gl_FragColor = vec4(gain); }\n", 1.0);
    ASSERT_TRUE(doc.save());
    EXPECT_FALSE(doc.dirty());
    EXPECT_EQ(orntest::readFile(path), doc.text());

    // A folder with a shader's name exists but can't be read as a file, so a check for existence
    // alone would let it through.
    std::filesystem::create_directory(dir.file("folder.frag"));
    for (const std::string& bad : {dir.file("missing.frag"), dir.file("folder.frag")}) {
        std::string why;
        EXPECT_FALSE(doc.open("other", KindFragmentShader, bad, why)) << bad;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(doc.assetName, "lvl/glow.frag") << "the open document stays";
    }
}

// The driver of this machine names the line of the error; the document reads it.
TEST_F(Document, CheckPutsThisDriversErrorAtItsLine) {
    // Needs a working GL driver; without one the test fails rather than being skipped.
    ASSERT_TRUE(sf::Shader::isAvailable());
    // The unknown name is on the fourth line and the valid declaration on the third, so a line
    // number that is off by one shows up in the checks below.
    doc.edit("void main()\n{\n    float a = 1.0;\n    gl_FragColor = vec4(undeclaredThing);\n}\n", 1.0);
    EXPECT_FALSE(doc.check());
    ASSERT_TRUE(shaderlog::hasError(doc.diagnostics)) << doc.log;
    EXPECT_FALSE(shaderlog::messagesAt(doc.diagnostics, 4).empty()) << doc.log;
    EXPECT_TRUE(shaderlog::messagesAt(doc.diagnostics, 3).empty()) << doc.log;

    doc.edit("void main()\n{\n    gl_FragColor = vec4(1.0);\n}\n", 2.0);
    EXPECT_TRUE(doc.check());
    // The second check must drop the diagnostics of the first, not add to them.
    EXPECT_TRUE(doc.diagnostics.empty());
}

} // namespace
