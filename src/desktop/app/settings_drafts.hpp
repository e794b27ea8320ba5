#pragma once

// The drafts record seen as the settings editors' draft groups.

#include "desktop/app/app_state.hpp"
#include "desktop/settings/draft_fills.hpp"
#include "desktop/settings/drafts.hpp"
#include "desktop/settings/provider_presets.hpp"

namespace desktop {

settings::DefaultsDrafts defaults_drafts(const DesktopDrafts& drafts);
settings::SkillDrafts skill_drafts(const DesktopDrafts& drafts);
settings::BridgeDrafts bridge_drafts(const DesktopDrafts& drafts);
settings::SecurityDrafts security_drafts(const DesktopDrafts& drafts);
settings::AgentEditorDrafts agent_editor_drafts(const DesktopDrafts& drafts);
settings::ChannelEditorDrafts channel_editor_drafts(const DesktopDrafts& drafts);

// Writes a group back into the drafts record.
void store(DesktopDrafts& drafts, const settings::DefaultsDrafts& group);
void store(DesktopDrafts& drafts, const settings::SkillDrafts& group);
void store(DesktopDrafts& drafts, const settings::BridgeDrafts& group);
void store(DesktopDrafts& drafts, const settings::SecurityDrafts& group);


}  // namespace desktop
