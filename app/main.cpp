// horror: the game in a window; "horror sim ..." runs a scene headless,
// "horror soak" plays chapters under random input, "horror doc" writes the components doc, "horror fmt" lays out scene files;
// "horror --help" lists the options.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/check.h"
#include "app/options.h"
#include "app/rewrite_file.h"
#include "app/scene_fmt.h"
#include "app/sim.h"
#include "app/soak.h"
#include "app/window.h"
#include "platform/content_dir.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace {

// The content beside the executable or under its install prefix, unless --content named it.
bool ResolveContent(std::string& contentDir, const char* argv0) {
  if (!contentDir.empty()) return true;
  std::string tried;
  contentDir = eng::FindContentDir(eng::ExecutablePath(argv0), tried);
  if (contentDir.empty()) std::fprintf(stderr, "horror: no game content found (looked in %s)\n", tried.c_str());
  return !contentDir.empty();
}

int WriteComponentsDoc(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: horror doc [FILE]\n");
    return 2;
  }
  std::string path = args.empty() ? std::string(HORROR_CONTENT_DIR) + "/../docs/components.md" : args[0];
  // The file goes into a folder that is there: a mistyped path must not leave new folders about.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "horror doc: cannot write %s: no folder %s\n", path.c_str(), folder.string().c_str());
    return 2;
  }
  std::string error;
  if (!eng::Files::WriteTextAtomic(path, eng::ComponentsDoc(eng::Registry::Get()), error)) {
    std::fprintf(stderr, "horror doc: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

// horror fmt [--plain] FILE...: rewrites scene files in the one layout, or
// prints them as plain JSON without comments.
int FormatFiles(const std::vector<std::string>& args) {
  app::FormatOptions options;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (a == "--plain") options.keepComments = false;
    else files.push_back(a);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: horror fmt [--plain] FILE...\n");
    return 2;
  }
  int status = 0;
  for (const std::string& f : files) {
    std::string text, out, error;
    if (!eng::Files::ReadText(f, text, error) || !app::FormatScene(text, out, error, options)) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), error.c_str());
      status = 2;
      continue;
    }
    if (!options.keepComments) {
      std::fputs(out.c_str(), stdout);
    } else if (out != text && !app::RewriteFile(f, out, error)) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), error.c_str());
      status = 2;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A component type or field registered twice would load scenes wrongly: refuse to start.
  if (auto problems = eng::Registry::Get().Problems(); !problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "horror: %s\n", p.c_str());
    return 2;
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(app::HelpText().c_str(), stdout);
      return 0;
    }
  }
  const std::string verb = args.empty() ? "" : args[0];
  if (verb == "doc") return WriteComponentsDoc({args.begin() + 1, args.end()});
  if (verb == "fmt") return FormatFiles({args.begin() + 1, args.end()});
  if (verb == "check") return eng::RunCheck({args.begin() + 1, args.end()});
  if (verb == "soak") {
    std::string contentDir;
    if (!ResolveContent(contentDir, argv[0])) return 2;
    return app::RunSoak({args.begin() + 1, args.end()}, contentDir);
  }

  app::Options opt;
  std::string error;
  if (verb == "sim") {
    if (!app::ParseOptions(app::kSim, {args.begin() + 1, args.end()}, opt, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    if (!ResolveContent(opt.sim.contentDir, argv[0])) return 2;
    return eng::RunSimulator(opt.sim);
  }
  if (!app::ParseOptions(app::kWindow, args, opt, error)) {
    std::fprintf(stderr, "horror: %s\n", error.c_str());
    return 2;
  }
  if (!ResolveContent(opt.game.contentDir, argv[0])) return 2;
  return render::RunGame(opt.game);
}
