// The expression texts Ripplefold puts on copy k and its null, written out
// here independently of the effect, with the source layer, the effect's
// match name and the two delay labels filled in. Used to build rigs by hand
// in tests and benchmarks.
#pragma once

#include <string>
#include <vector>

namespace svtest {

constexpr const char* kRigSource = "Src";
constexpr const char* kRigEffect = "sv Ripplefold";
// The labels of Repeat Delay (20 bytes in the host's code page) and
// Transform Delay (21 bytes), as UTF-8 (scenario files) or GBK (the host).
inline const std::string kRepeatDelayUtf8 = "\xe9\x87\x8d\xe5\xa4\x8d\xe5\xbb\xb6\xe8\xbf\x9f       [sec]";
inline const std::string kTransformDelayUtf8 = "\xe8\xbd\xac\xe6\x8d\xa2\xe5\xbb\xb6\xe8\xbf\x9f        [sec]";
inline const std::string kRepeatDelayGbk = "\xd6\xd8\xb8\xb4\xd1\xd3\xb3\xd9       [sec]";
inline const std::string kTransformDelayGbk = "\xd7\xaa\xbb\xbb\xd1\xd3\xb3\xd9        [sec]";

// Replaces each %s and %d in order.
inline std::string FillTemplate(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
      out += next < args.size() ? args[next] : std::string("<missing>");
      ++next;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

struct RigTexts {
  std::string rd, td; // the delay labels as the texts carry them

  // NullZRotateExpr, NullXRotateExpr, NullYRotateExpr (axis 'Z', 'X', 'Y').
  std::string NullRotation(char axis, int k) const {
    const std::string ks = std::to_string(k);
    return FillTemplate(std::string("thisComp.layer(\"%s\").effect(\"%s\")(\"") + axis +
                            " Rotate\").valueAtTime(time-%d*thisComp.layer(\"%s\").effect(\"%s\")(\"%s\"))*%d",
                        {kRigSource, kRigEffect, ks, kRigSource, kRigEffect, rd, ks});
  }

  std::string NullPosition(int k) const {
    const std::string ks = std::to_string(k);
    const std::string e = kRigEffect;
    return FillTemplate(
        "src=thisComp.layer(\"%s\"); t=time-%d*src.effect(\"%s\")(\"%s\"); "
        "x=src.effect(\"%s\")(\"X Offset\").valueAtTime(t)*%d; y=src.effect(\"%s\")(\"Y Offset\").valueAtTime(t)*%d; "
        "z=src.effect(\"%s\")(\"Z Offset\").valueAtTime(t)*%d; rx=src.effect(\"%s\")(\"X Offset Random\"); "
        "ry=src.effect(\"%s\")(\"Y Offset Random\"); rz=src.effect(\"%s\")(\"Z Offset Random\"); "
        "seedRandom(0,true); rnd=random([-rx,-ry,-rz],[rx,ry,rz]); [x,y,z]+rnd",
        {kRigSource, ks, e, rd, e, ks, e, ks, e, ks, e, e, e});
  }

  // CopyScaleExpr (stream "scale", parameter "Scale", tail "*[1,1,1]") and
  // CopyOpacityExpr ("opacity", "Opacity", no tail).
  std::string CopySum(const char* stream, const char* param, const char* tail, int k) const {
    const std::string ks = std::to_string(k);
    return FillTemplate(std::string("src=thisComp.layer(\"%s\"); rt=time-%d*src.effect(\"%s\")(\"%s\"); "
                                    "lt=time-%d*src.effect(\"%s\")(\"%s\"); src.") +
                            stream + ".valueAtTime(lt) + src.effect(\"%s\")(\"" + param + "\").valueAtTime(rt)*%d" +
                            tail,
                        {kRigSource, ks, kRigEffect, rd, ks, kRigEffect, td, kRigEffect, ks});
  }

  // CopyAnchorPointExpr, CopyPositionExpr, CopyOrientationExpr,
  // CopyRotationXExpr, CopyRotationYExpr, CopyRotationExpr.
  std::string CopyFollow(const char* stream, int k) const {
    return FillTemplate(std::string("src=thisComp.layer(\"%s\"); lt=time-%d*src.effect(\"%s\")(\"%s\"); src.") +
                            stream + ".valueAtTime(lt)",
                        {kRigSource, std::to_string(k), kRigEffect, td});
  }
};

// Each stream of a copy null and of a copy with its expression text.
struct StreamText {
  const char* stream;
  std::string text;
};

inline std::vector<StreamText> NullStreams(const RigTexts& r, int k) {
  return {{"rotationZ", r.NullRotation('Z', k)},
          {"rotationX", r.NullRotation('X', k)},
          {"rotationY", r.NullRotation('Y', k)},
          {"position", r.NullPosition(k)}};
}

inline std::vector<StreamText> CopyStreams(const RigTexts& r, int k) {
  return {{"scale", r.CopySum("scale", "Scale", "*[1,1,1]", k)}, {"opacity", r.CopySum("opacity", "Opacity", "", k)},
          {"anchorPoint", r.CopyFollow("anchorPoint", k)},       {"position", r.CopyFollow("position", k)},
          {"orientation", r.CopyFollow("orientation", k)},       {"rotationX", r.CopyFollow("rotationX", k)},
          {"rotationY", r.CopyFollow("rotationY", k)},           {"rotationZ", r.CopyFollow("rotation", k)}};
}

} // namespace svtest
