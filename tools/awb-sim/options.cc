// Parsing awb-sim's command line and choosing the lights.
#include "options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "tool_options.h"

namespace awbsim {
namespace {

const char kUsage[] =
    "usage: awb-sim [--light KIND:KELVIN|F1..F12|all]... [--scene chart|foliage|portrait|interior|all]\n"
    "               [--frames N] [--bv EV] [--capture] [--build a|b] [--camera a|b]\n"
    "               [--awb LIB] [--accm LIB] [--flash RATIO] [--png FILE]\n"
    "  KIND is planck (2300-7500 K) or daylight (4000-7500 K); --flash adds a flash still\n"
    "  (a 5500 K flash RATIO times as bright as the light) after each run; --camera picks\n"
    "  the modelled sensor (default: the build's own camera); --light all runs every\n"
    "  modelled light; lamps below 4000 K run at BV 3 and BV 1 unless --bv is given\n";

const char* DefaultLibrary(char build) {
#if defined(AWB_B_SO)
  if (build == 'b') return AWB_B_SO;
#endif
#if defined(AWB_A_SO)
  if (build == 'a') return AWB_A_SO;
#endif
  (void)build;
  return nullptr;
}

const tool_options::ToolOption kOptions[] = {
    {"--light", true},    {"--scene", true}, {"--frames", true}, {"--bv", true},
    {"--capture", false}, {"--build", true}, {"--camera", true}, {"--awb", true},
    {"--accm", true},     {"--flash", true}, {"--png", true}};

bool Fail(const char* what, const char* arg) {
  tool_options::RefuseToolArgs("awb-sim", what, arg, kUsage);
  return false;
}

void SetDefaults(Options* o) {
  memset(o, 0, sizeof *o);
  o->awbPath = DefaultLibrary('a');
#if defined(ACCM_SO)
  o->accmPath = ACCM_SO;
#endif
  o->sceneName = "chart";
  o->camera = 'a';
  o->frames = 10;
  o->mode = AwbMode::kLiveView;
}

bool AddLight(Options* o, const char* spec) {
  if (o->lightCount == kMaxRuns) return Fail("too many lights", spec);
  o->lightSpecs[o->lightCount++] = spec;
  return true;
}

// Lights are looked up once the camera is known; "all" stands for every light.
bool ResolveLights(Options* o) {
  const SimLight* table = o->camera == 'b' ? kLightsB : kLightsA;
  int n = 0;
  for (int i = 0; i < o->lightCount; ++i) {
    if (strcmp(o->lightSpecs[i], "all") == 0) {
      if (n + kLightCount > kMaxRuns) return Fail("too many lights", "all");
      for (int k = 0; k < kLightCount; ++k) o->lights[n++] = &table[k];
      continue;
    }
    if (n == kMaxRuns) return Fail("too many lights", o->lightSpecs[i]);
    o->lights[n] = FindLight(o->lightSpecs[i], o->camera);
    if (o->lights[n++] == nullptr) return Fail("unknown light", o->lightSpecs[i]);
  }
  o->lightCount = n;
  return true;
}

bool ParseOne(Options* o, const char* flag, const char* value) {
  if (strcmp(flag, "--light") == 0) return AddLight(o, value);
  if (strcmp(flag, "--scene") == 0) o->sceneName = value;
  else if (strcmp(flag, "--awb") == 0) o->awbPath = value;
  else if (strcmp(flag, "--accm") == 0) o->accmPath = value;
  else if (strcmp(flag, "--png") == 0) o->pngPath = value;
  else if (strcmp(flag, "--frames") == 0) o->frames = atoi(value);
  else if (strcmp(flag, "--flash") == 0) o->flashRatio = atof(value);
  else if (strcmp(flag, "--bv") == 0) {
    o->bvGiven = true;
    o->bv = atof(value);
  } else if (strcmp(flag, "--build") == 0) {
    o->awbPath = DefaultLibrary(value[0]);
    if (o->awbPath == nullptr || value[1] != '\0') return Fail("no such build", value);
    o->camera = value[0];
  } else if (strcmp(flag, "--camera") == 0) {
    if ((value[0] != 'a' && value[0] != 'b') || value[1] != '\0') return Fail("no such camera", value);
    o->camera = value[0];
  } else {
    return Fail("unknown option", flag);
  }
  return true;
}

}  // namespace

const SimLight* FindLight(const char* spec, char camera) {
  const char* colon = strchr(spec, ':');
  const size_t kindLen = colon ? static_cast<size_t>(colon - spec) : strlen(spec);
  const int kelvin = colon ? atoi(colon + 1) : 0;
  const SimLight* best = nullptr;
  for (const SimLight& l : camera == 'b' ? kLightsB : kLightsA) {
    if (strlen(l.kind) != kindLen || strncmp(l.kind, spec, kindLen) != 0) continue;
    if (best == nullptr || abs(l.kelvin - kelvin) < abs(best->kelvin - kelvin)) best = &l;
  }
  if (best != nullptr && colon != nullptr && abs(best->kelvin - kelvin) > 50) return nullptr;
  return best;
}

int DefaultBvs(const SimLight& light, double bv[kMaxBvs]) {
  if (light.kind[0] == 'F') {
    bv[0] = 5.0;  // office lighting
  } else if (strcmp(light.kind, "daylight") == 0) {
    bv[0] = 7.0;
  } else if (light.kelvin < 4000) {
    bv[0] = 3.0;  // lamps indoors; home tungsten is often dim
    bv[1] = 1.0;
    return 2;
  } else {
    bv[0] = 5.0;
  }
  return 1;
}

int ParseOptions(int argc, char** argv, Options* o) {
  SetDefaults(o);
  tool_options::ToolArgs args = tool_options::StartToolArgs("awb-sim", argc, argv, kOptions);
  for (tool_options::ToolArg arg; tool_options::NextToolArg(&args, &arg);) {
    if (arg.name == nullptr)
      return tool_options::RefuseToolArgs("awb-sim", "unexpected argument", arg.value, kUsage);
    if (tool_options::IsOption(arg, "--capture")) {
      o->mode = AwbMode::kCapture;
    } else if (!ParseOne(o, arg.name, arg.value)) {
      return 2;
    }
  }
  const int verdict = tool_options::ToolArgsVerdict(args, kUsage);
  if (verdict >= 0) return verdict;
  const char* refused = nullptr;
  if (o->awbPath == nullptr || o->accmPath == nullptr)
    refused = "no library path";
  else if (o->frames < 1 || o->frames > 1000)
    refused = "frames must be 1 ... 1000";
  else if (!(o->flashRatio >= 0.0 && o->flashRatio <= 1000.0))
    refused = "flash ratio 0 ... 1000";
  if (refused != nullptr) return tool_options::RefuseToolArgs("awb-sim", refused, nullptr, kUsage);
  if (o->lightCount == 0) {
    for (const char* light : {"planck:2800", "daylight:6500", "F2"}) AddLight(o, light);
  }
  return ResolveLights(o) ? -1 : 2;
}

}  // namespace awbsim
