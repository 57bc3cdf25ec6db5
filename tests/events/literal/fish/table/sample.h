#pragma once
// A file that names events by literal in each way the check refuses, and in the ways it lets pass.
void Refused(bool on) {
  Fire(on ? "OneArm" : "OtherArm");
  const std::pair<const char*, M> binds[] = {{"PairedEvent", &Table::OnPaired}};
  ShowMsg("BoxToOpen");
  constexpr const char* kLocalName = "SetAutoFire";
  TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger, "RelayedBox");
}

void Passed(engine::Animator* flow) {
  // Fire("InAComment") is no call.
  Fire(fish_events::kSetAutoFire);
  if (engine::Animator* f = flow) f->SetTrigger("AnimatorTrigger");
  const std::string label = "NoEventAtAll";
}
