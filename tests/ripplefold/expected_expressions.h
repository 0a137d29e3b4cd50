// The texts Ripplefold's expressions must have, written out by hand for
// copy 3 of a layer named "Src", so that tests compare byte for byte. RD and
// TD are the labels of Repeat Delay and Transform Delay as GBK bytes.
#pragma once

#include <string>

namespace rftest {

inline const std::string kRd = "\xd6\xd8\xb8\xb4\xd1\xd3\xb3\xd9       [sec]";  // 20 bytes
inline const std::string kTd = "\xd7\xaa\xbb\xbb\xd1\xd3\xb3\xd9        [sec]"; // 21 bytes

// The copy null's four for copy 3, in the order they are set.
inline std::string NullZRotate3() {
  return "thisComp.layer(\"Src\").effect(\"sv Ripplefold\")(\"Z Rotate\").valueAtTime(time-3*thisComp.layer(\"Src\")"
         ".effect(\"sv Ripplefold\")(\"" +
         kRd + "\"))*3";
}
inline std::string NullXRotate3() {
  return "thisComp.layer(\"Src\").effect(\"sv Ripplefold\")(\"X Rotate\").valueAtTime(time-3*thisComp.layer(\"Src\")"
         ".effect(\"sv Ripplefold\")(\"" +
         kRd + "\"))*3";
}
inline std::string NullYRotate3() {
  return "thisComp.layer(\"Src\").effect(\"sv Ripplefold\")(\"Y Rotate\").valueAtTime(time-3*thisComp.layer(\"Src\")"
         ".effect(\"sv Ripplefold\")(\"" +
         kRd + "\"))*3";
}
inline std::string NullPosition3() {
  return "src=thisComp.layer(\"Src\"); t=time-3*src.effect(\"sv Ripplefold\")(\"" + kRd +
         "\"); x=src.effect(\"sv Ripplefold\")(\"X Offset\").valueAtTime(t)*3; "
         "y=src.effect(\"sv Ripplefold\")(\"Y Offset\").valueAtTime(t)*3; "
         "z=src.effect(\"sv Ripplefold\")(\"Z Offset\").valueAtTime(t)*3; "
         "rx=src.effect(\"sv Ripplefold\")(\"X Offset Random\"); ry=src.effect(\"sv Ripplefold\")(\"Y Offset Random\"); "
         "rz=src.effect(\"sv Ripplefold\")(\"Z Offset Random\"); seedRandom(0,true); "
         "rnd=random([-rx,-ry,-rz],[rx,ry,rz]); [x,y,z]+rnd";
}

// The copy's eight for copy 3, in the order they are set.
inline std::string CopyScale3() {
  return "src=thisComp.layer(\"Src\"); rt=time-3*src.effect(\"sv Ripplefold\")(\"" + kRd +
         "\"); lt=time-3*src.effect(\"sv Ripplefold\")(\"" + kTd +
         "\"); src.scale.valueAtTime(lt) + src.effect(\"sv Ripplefold\")(\"Scale\").valueAtTime(rt)*3*[1,1,1]";
}
inline std::string CopyOpacity3() {
  return "src=thisComp.layer(\"Src\"); rt=time-3*src.effect(\"sv Ripplefold\")(\"" + kRd +
         "\"); lt=time-3*src.effect(\"sv Ripplefold\")(\"" + kTd +
         "\"); src.opacity.valueAtTime(lt) + src.effect(\"sv Ripplefold\")(\"Opacity\").valueAtTime(rt)*3";
}
inline std::string CopyFollow3(const std::string& property) {
  return "src=thisComp.layer(\"Src\"); lt=time-3*src.effect(\"sv Ripplefold\")(\"" + kTd + "\"); src." + property +
         ".valueAtTime(lt)";
}

} // namespace rftest
